#pragma once
// The model choice of the delay and the reverb: a pick list over the type's names with the
// caption "Model" under it. UI thread.

#include "faceplate/panels/panel_callables.hpp"

#include <plugkit/enum_param.hpp>

#include <span>
#include <string_view>

namespace faceplate {

// Pick list over `names` (one per type value) on the group's "type" parameter, publishing
// editor messages.
guikit::AnyElement type_selector(const PanelCallables& calls, plugkit::EnumParam& type,
                                 std::span<const std::string_view> names, guikit::Color accent);

}  // namespace faceplate
