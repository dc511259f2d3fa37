// Container styles of the editor's views: each returns a fresh toolkit style record from
// the values it is given. Pure functions, UI thread.
#pragma once

#include <optional>

#include "guikit/container.hpp"

namespace faceplate {

// The colour swatch of a modulation slot row; dim shows a plain MENU_SELECTED swatch.
guikit::ContainerStyle halo_swatch_style(guikit::Color color, bool dim);
// A tab rounded on its left corners only.
guikit::ContainerStyle side_tab_style(guikit::Color color);
// Alternating row bands: light or dark.
guikit::ContainerStyle row_band_style(bool light);
// The modulation chips: sunk and outlined in the colour when given, raised otherwise.
guikit::ContainerStyle chip_style(std::optional<guikit::Color> color);
guikit::ContainerStyle shade_style();
guikit::ContainerStyle card_style();
guikit::ContainerStyle key_cap_style();
guikit::ContainerStyle rounded_fill_style(guikit::Color color);
guikit::ContainerStyle panel_header_style();
// The colour alone, square corners, unsnapped.
guikit::ContainerStyle fill_style(guikit::Color color);
guikit::ContainerStyle panel_body_style();
guikit::ContainerStyle well_style();
guikit::ContainerStyle trough_style();
// The slot rows, frame and dragged row of the effects rack.
guikit::ContainerStyle rack_row_style(guikit::Color color, bool raised, bool outlined);
guikit::ContainerStyle rack_frame_style(guikit::Color color, bool highlighted);
guikit::ContainerStyle rack_lift_style(guikit::Color color);

}  // namespace faceplate
