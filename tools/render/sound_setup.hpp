#pragma once
// Gives the inactive plug-in the sound a render asks for, in this order: --model's organ model,
// then the state or the factory preset, then each --set. All of it lands before activation, so
// the first sample already plays the sound. Main thread.

#include "clap_host.hpp"
#include "render_options.hpp"

#include <optional>
#include <string>

namespace render {

// `state` holds the bytes of --state's file. Returns why the sound cannot be given: an unknown
// preset or parameter, a --set text the parameter refuses, a state the plug-in refuses, or a
// preset, state or --set that plays another model than --model.
std::optional<std::string> apply_sound(ClapHost& host, const RenderOptions& options,
                                       const std::optional<std::string>& state);

}  // namespace render
