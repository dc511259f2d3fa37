#pragma once
// The functions an effect panel is built with. The panels do not know the editor's
// message type: its messages travel through them as std::any, made by these functions.
// UI thread, called while the view is built.

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/knob.hpp"

#include <guikit/widget.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>

namespace faceplate {

// A ParamMessage as an editor message.
using ParamWrap = std::function<std::any(ParamMessage)>;
// The knob with its modulation decorations for ModOffsets slot 0..22, as an element of
// editor messages.
using WrapKnob = std::function<guikit::AnyElement(Knob knob, std::uint8_t slot)>;
// The normalised modulated value of the slot's parameter while a modulation route drives
// it, else none.
using LiveValue = std::function<std::optional<float>(std::uint8_t slot)>;

struct PanelCallables {
  WrapKnob wrap_knob;
  LiveValue live_value;
  ParamWrap on_param;
};

// The element publishing on_param(m) for each ParamMessage m it publishes.
guikit::AnyElement wrap_params(guikit::AnyElement element, const ParamWrap& on_param);

// A panel knob: label in "Geist" regular at size 11, diameter 36, ACCENT.
Knob panel_knob(plugkit::ParamRef param, std::string_view label);

// The panel knob on a float parameter: decorated by wrap_knob for a slot 0..22, else
// wrapped with on_param.
guikit::AnyElement panel_knob_element(const PanelCallables& calls, plugkit::FloatParam& param,
                                      std::string_view label, std::uint8_t slot = 255);

// The member an enumeration value is shown as: itself within 0..count-1, else the first.
std::uint8_t shown_option(int value, std::size_t count);

// Whether a "sync" value names a tempo division (1..12); every other value is the free rate.
bool is_synced(int sync_index);

}  // namespace faceplate
