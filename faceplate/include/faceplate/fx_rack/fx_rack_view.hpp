#pragma once
// The effects rack: the "Chain" panel with one row per chain slot, and beside it the
// detail panel of the effect shown. Built anew on every view pass from the parameter set;
// UI thread.

#include "faceplate/fx_rack/fx_rack_message.hpp"
#include "faceplate/fx_rack/fx_rack_state.hpp"
#include "faceplate/panels/panel_callables.hpp"

#include <sigwork/params/fx/fx_params.hpp>

#include <any>
#include <functional>
#include <optional>
#include <utility>

namespace faceplate {

// An FxRackMessage as an editor message.
using RackWrap = std::function<std::any(FxRackMessage)>;

// The rotary's horn and drum positions: `state`'s attached values when it has them, else
// the effects block's; none when fewer than two are there. Read without a lock.
std::optional<std::pair<float, float>> rack_rotor_values(const FxRackState& state,
                                                         const sigwork::FxParams& fx);

// The element publishes editor messages: the chain list's through on_rack, the detail
// panel's through `calls`.
guikit::AnyElement fx_rack_view(const FxRackState& state, sigwork::FxParams& fx,
                                const RackWrap& on_rack, const PanelCallables& calls);

}  // namespace faceplate
