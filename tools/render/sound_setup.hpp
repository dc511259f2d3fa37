#pragma once
// Turns the sound options of a render (--preset, --set) into parameter value
// events at sample 0, checked against the plug-in's parameter list.

#include "clap_host.hpp"
#include "render_options.hpp"

#include <string>
#include <variant>
#include <vector>

namespace render {

std::variant<std::vector<TimedEvent>, std::string> sound_setup_events(const ClapHost& host,
                                                                      const RenderOptions& options);

}  // namespace render
