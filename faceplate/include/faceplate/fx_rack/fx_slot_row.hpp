#pragma once
// One row of the effects rack's chain list, and the lifted copy of the row being dragged.
// Built anew on every view pass; UI thread.

#include "faceplate/fx_rack/fx_rack_message.hpp"
#include "faceplate/fx_rack/fx_rack_state.hpp"

#include <guikit/widget.hpp>
#include <sigwork/params/fx/fx_params.hpp>

namespace faceplate {

// Height of a row, its placeholder and its lifted copy; logical pixels, not scaled.
inline constexpr float k_rack_row_height = 30.0f;

// The row at chain position `slot` (0..7) for effect `kind`: grip, on switch, name, mix
// knob and value; the dragged kind's row is an empty placeholder that still reports the
// pointer entering and leaving it.
guikit::Element<FxRackMessage> fx_slot_row(const FxRackState& state, std::uint64_t slot,
                                           std::uint8_t kind, sigwork::FxParams& fx);

// The row of `kind` as it follows the pointer: grip, name and value; it sends nothing.
guikit::Element<FxRackMessage> fx_slot_row_dragged(const FxRackState& state, std::uint8_t kind,
                                                   sigwork::FxParams& fx);

}  // namespace faceplate
