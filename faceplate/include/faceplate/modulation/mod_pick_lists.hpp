#pragma once
// The source and target pick lists of a modulation slot row. A pick, also of the value
// already shown, publishes one SetOnce on the slot's parameter. Editor (UI) thread.

#include "faceplate/param_message.hpp"

#include <guikit/color.hpp>
#include <guikit/widget.hpp>
#include <sigwork/params/matrix/mod_matrix_params.hpp>

#include <cstdint>
#include <span>

namespace faceplate {

// Options are ModSource values; `left_inset` adds to the left padding of 8.
guikit::Element<ParamMessage> source_pick_list(std::span<const std::uint8_t> options,
                                               std::uint8_t selected, float width,
                                               guikit::Color accent, float left_inset,
                                               plugkit::EnumParam& src);

// Options are ModDestination ids; a selection that is not offered (Off) still shows its
// name.
guikit::Element<ParamMessage> target_pick_list(std::span<const std::uint8_t> options,
                                               std::uint8_t selected, float width,
                                               guikit::Color accent, sigwork::ModSlotParams& slot);

}  // namespace faceplate
