#pragma once
// What the effects rack's rows and the editor's release filter tell the rack, and what the
// rack's update hands back to the editor to apply. Plain values; editor (UI) thread.

#include "faceplate/param_message.hpp"

#include <sigwork/params/param_write.hpp>

#include <cstdint>
#include <variant>
#include <vector>

namespace faceplate {

namespace fx_rack {

// A left press on a row outside its controls: show that effect.
struct Select {
  std::uint8_t kind = 0;  // EffectKind
};
// A left press on a row's grip: show the effect and start dragging its row.
struct Grab {
  std::uint8_t kind = 0;
};
// The pointer moved inside the chain list; y from the list's top, logical pixels.
struct DragTo {
  float y = 0.0f;
};
// The pointer entered or left the row at this position (0..7).
struct EnterSlot {
  std::uint64_t slot = 0;
};
struct LeaveSlot {
  std::uint64_t slot = 0;
};
// A left release anywhere in the window: ends a drag.
struct Drop {};

}  // namespace fx_rack

// A row's toggle or knob gesture is carried unchanged as the ParamMessage alternative.
using FxRackMessage = std::variant<ParamMessage, fx_rack::Select, fx_rack::Grab, fx_rack::DragTo,
                                   fx_rack::EnterSlot, fx_rack::LeaveSlot, fx_rack::Drop>;

// What the editor does after a rack message: apply one gesture, apply a list of writes
// (the new chain order), or nothing.
using FxRackAction = std::variant<ParamMessage, std::vector<sigwork::ParamWrite>, std::monostate>;

}  // namespace faceplate
