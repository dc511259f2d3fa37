#pragma once
// The rate (or time) of a tempo-syncable effect: the free knob, or while synced the
// tempo-division knob, with the "Sync" toggle beside it. UI thread.

#include "faceplate/panels/panel_callables.hpp"

#include <plugkit/enum_param.hpp>
#include <plugkit/float_param.hpp>

#include <string_view>

namespace faceplate {

// `slot` is the free knob's ModOffsets slot; the division knob is never a modulation
// target. The element publishes editor messages.
guikit::AnyElement rate_control(const PanelCallables& calls, plugkit::FloatParam& rate,
                                plugkit::EnumParam& sync, std::string_view label,
                                std::uint8_t slot);

}  // namespace faceplate
