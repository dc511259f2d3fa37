#pragma once
// The effects rack's update: hover, selection and drag state in, the chain order's writes
// out. Editor (UI) thread.

#include "faceplate/fx_rack/fx_rack_message.hpp"
#include "faceplate/fx_rack/fx_rack_state.hpp"

#include <sigwork/params/fx/fx_params.hpp>

namespace faceplate {

// Changes `state` for `message`. A Drop onto another row than the dragged one's gives the
// eight chain-slot writes that move the dragged effect to the hovered position; every
// other Drop clears the drag and gives nothing. Row gestures pass through unchanged.
FxRackAction fx_rack_update(FxRackState& state, const FxRackMessage& message,
                            sigwork::FxParams& fx);

}  // namespace faceplate
