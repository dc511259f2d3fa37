// The names the preset bar and preset browser call the shared styles by. UI thread.
#pragma once

#include "faceplate/button_styles.hpp"
#include "faceplate/container_styles.hpp"

namespace faceplate {

inline constexpr auto& header_button_style = ghost_button_style;
inline constexpr auto& toggle_chip_style = toggle_button_style;
inline constexpr auto& preset_row_style = list_row_style;
inline constexpr auto& dot_style = rounded_fill_style;
inline constexpr auto& background_style = fill_style;

}  // namespace faceplate
