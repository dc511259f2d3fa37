/*
 * Builds the styles of the boxes that the views draw: swatches, tabs, chips, cards, panels and the
 * rows of the effect rack. Each function starts from filled(), which sets background, corner
 * radius and the snap flag, and then adds the border, shadow or text colour its box needs. Nothing
 * is shared between calls: every style is a fresh value that the caller may change further.
 */
#include "faceplate/container_styles.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/face_gradients.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {

namespace {

using guikit::Color;
using guikit::ContainerStyle;
using guikit::Radius;

// Snap stays true unless a caller passes false, as the panel header, panel body, plain fill, well
// and trough do. Border colour, border width, shadow and text colour keep their ContainerStyle
// defaults until the caller sets them.
ContainerStyle filled(guikit::Background background, Radius radius, bool snap = true) {
  ContainerStyle style;
  style.background = std::move(background);
  style.border.radius = radius;
  style.snap = snap;
  return style;
}

}  // namespace

ContainerStyle halo_swatch_style(Color color, bool dim) {
  ContainerStyle style = filled(dim ? theme::MENU_SELECTED : color, Radius::all(4));
  // The glow is the swatch's own colour at 35% alpha with no offset, so it spreads evenly to all
  // sides. A dim swatch gets neither its colour nor the glow.
  if (!dim) style.shadow = {color.with_alpha(0.35f), {0, 0}, 4};
  return style;
}

ContainerStyle side_tab_style(Color color) {
  return filled(color, {6, 0, 0, 6});
}

ContainerStyle row_band_style(bool light) {
  return filled(light ? guikit::k_white.with_alpha(0.035f) : guikit::k_black.with_alpha(0.16f),
                Radius::all(5));
}

// The optional colour picks one of two looks: without it the chip stands out, with a drop shadow
// and no border set; with it the chip looks pressed in and gets a border in that colour.
ContainerStyle chip_style(std::optional<Color> color) {
  if (!color) {
    ContainerStyle style = filled(raised_gradient(), Radius::all(4));
    style.shadow = drop_shadow();
    return style;
  }
  ContainerStyle style = filled(sunk_gradient(), Radius::all(4));
  style.border.color = *color;
  style.border.width = 1;
  return style;
}

ContainerStyle shade_style() {
  return filled(guikit::k_black.with_alpha(0.25f), Radius::all(3));
}

ContainerStyle card_style() {
  ContainerStyle style = filled(theme::SURFACE, Radius::all(4));
  style.border.color = theme::MENU_SELECTED;
  style.border.width = 1;
  return style;
}

ContainerStyle key_cap_style() {
  ContainerStyle style = filled(raised_gradient(), Radius::all(3));
  style.shadow = drop_shadow();
  return style;
}

ContainerStyle rounded_fill_style(Color color) {
  return filled(color, Radius::all(2.5f));
}

ContainerStyle panel_header_style() {
  ContainerStyle style = filled(theme::HEADER_BG, {3, 3, 0, 0}, false);
  style.text_color = theme::TEXT;
  return style;
}

ContainerStyle fill_style(Color color) {
  return filled(color, Radius::all(0), false);
}

ContainerStyle panel_body_style() {
  ContainerStyle style = filled(
      vertical_gradient({{0.0f, theme::FACE_LOW}, {0.4f, theme::MENU_BG}}), Radius::all(3), false);
  style.text_color = theme::TEXT;
  return style;
}

ContainerStyle well_style() {
  // The top edge is darkened and fades into the flat panel colour within the first 12% of the
  // height, which makes the box look recessed. At 0.55 towards black a channel of 0.20 becomes
  // 0.20 - 0.20 * 0.55 = 0.09.
  ContainerStyle style =
      filled(vertical_gradient({{0.0f, mix_color(theme::PANEL_BG, guikit::k_black, 0.55f)},
                                {0.12f, theme::PANEL_BG}}),
             Radius::all(4), false);
  style.text_color = theme::TEXT;
  style.border.color = theme::WELL_BG;
  style.border.width = 1;
  return style;
}

ContainerStyle trough_style() {
  ContainerStyle style =
      filled(vertical_gradient({{0.0f, mix_color(theme::TROUGH, guikit::k_black, 0.55f)},
                                {0.15f, theme::TROUGH}}),
             Radius::all(8), false);
  style.text_color = theme::TEXT_MUTED;
  return style;
}

// The two flags are independent: raised picks the fill and the shadow, outlined adds the border,
// so a row can show both at once.
ContainerStyle rack_row_style(Color color, bool raised, bool outlined) {
  ContainerStyle style = raised ? filled(raised_gradient(), Radius::all(6))
                                : filled(guikit::k_black.with_alpha(0.18f), Radius::all(6));
  if (raised) style.shadow = drop_shadow();
  if (outlined) {
    style.border.color = color;
    style.border.width = 1;
  }
  return style;
}

ContainerStyle rack_frame_style(Color color, bool highlighted) {
  ContainerStyle style = filled(guikit::k_black.with_alpha(0.30f), Radius::all(6));
  style.border.color = highlighted ? color : k_panel_rim;
  style.border.width = 1;
  return style;
}

ContainerStyle rack_lift_style(Color color) {
  ContainerStyle style =
      filled(vertical_gradient({{0.0f, mix_color(theme::FIELD_BG, guikit::k_white, 0.08f)},
                                {1.0f, theme::FACE_LOW}}),
             Radius::all(6));
  style.border.color = color.with_alpha(0.6f);
  style.border.width = 1;
  // The offset of 4 is larger than the 1 used by drop_shadow(), so a lifted row seems to float
  // higher than a raised one.
  style.shadow = {guikit::k_black.with_alpha(0.45f), {0, 4}, 10};
  return style;
}

}  // namespace faceplate
