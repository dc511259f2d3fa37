#pragma once
// The effects rack's UI state: hover, the dragged row, the effect shown in the detail
// panel. Editor (UI) thread.

#include <guikit/color.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace faceplate {

struct FxRackState {
  std::optional<std::uint64_t> hovered_slot;  // row 0..7 under the pointer (the drop target)
  guikit::Color accent{1.0f, 0.541f, 0.239f, 1.0f};
  // Live values to read the rotor from instead of the effects block's own; none in the editor.
  std::shared_ptr<const std::vector<float>> rack_values;
  float drag_y = 0.0f;         // last pointer y in the chain list, from its top
  std::uint8_t shown = 5;      // EffectKind in the detail panel (Reverb)
  std::uint8_t dragged = 255;  // EffectKind of the dragged row, 255 none
};

}  // namespace faceplate
