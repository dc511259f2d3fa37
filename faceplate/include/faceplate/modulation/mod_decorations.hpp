#pragma once
// The modulation matrix shown on effect knobs: range arc, live dot, route tooltip,
// outlines, the ring that drags a route's amount, and the click or drag that connects the
// selected source. Built afresh for every view from the page state and the slots; editor
// (UI) thread.

#include "faceplate/modulation/mod_page_message.hpp"
#include "faceplate/modulation/mod_page_state.hpp"
#include "faceplate/modulation/mod_routes.hpp"
#include "faceplate/widgets/knob.hpp"

#include <guikit/event.hpp>
#include <guikit/widget.hpp>
#include <sigwork/params/fx/fx_params.hpp>
#include <sigwork/params/matrix/mod_target.hpp>

#include <cstdint>
#include <optional>

namespace faceplate {

// What the decorations read: the page, both slots and the effects block, at one instant.
// Holds references: lives while one view is built.
struct ModDecorations {
  const ModPageState* page = nullptr;
  ModSlots slots;
  sigwork::FxParams* fx = nullptr;
  guikit::Instant now{};
};

// Fills the knob's modulation fields (range, assign, live value, ring, both outlines) for
// the effect parameter of modulation slot `slot` (0..22), dropping what they held.
void decorate_mod_knob(const ModDecorations& mod, std::uint8_t slot, Knob& knob);

// The decorated knob: its gestures as Param, inside a tooltip above it (an empty tip
// without routes, so the knob's state keeps its place when a route appears) and a mouse
// area that reports HoverTarget and UnhoverTarget. `slot` must have a destination.
guikit::Element<ModPageMessage> decorated_mod_knob(const ModDecorations& mod, std::uint8_t slot,
                                                   Knob knob);

// The normalised value the matrix currently moves slot `slot`'s parameter to; nothing
// without a destination, offsets or a route aimed at it.
std::optional<float> mod_live_value(const ModDecorations& mod, std::uint8_t slot);

// The decorating function the effect views call for each knob; an effect knob without a
// modulation destination comes back plain. M is the editor's message type.
template <class M>
struct WrapModKnob {
  ModDecorations mod;
  M (*wrap_mod_page)(ModPageMessage) = nullptr;
  M (*wrap_param)(ParamMessage) = nullptr;

  guikit::Element<M> operator()(std::uint8_t slot, Knob knob) const {
    if (sigwork::mod_target_from_slot(slot) == sigwork::k_no_mod_slot)
      return guikit::Element<ParamMessage>(std::move(knob)).map(wrap_param);
    return decorated_mod_knob(mod, slot, std::move(knob)).map(wrap_mod_page);
  }
};

// The live-value function of the effect views.
struct ModLiveValue {
  ModDecorations mod;

  std::optional<float> operator()(std::uint8_t slot) const { return mod_live_value(mod, slot); }
};

}  // namespace faceplate
