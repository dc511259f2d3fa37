/*
 * Turns a button's status into its background, text colour, border and shadow, one look for each
 * kind of button. Three looks depend on the status alone and are plain functions; the others also
 * depend on a selected or on flag, so they return a closure that holds the flag by value and is
 * asked again with each status. Nearly all build on one helper that sets fill, text colour and
 * corner radius, and raised faces add a drop shadow to it. A status that is neither hovered nor
 * pressed gets the resting look.
 */
#include "faceplate/button_styles.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/face_gradients.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {

namespace {

using guikit::ButtonStatus;
using guikit::ButtonStyle;
using guikit::Color;

bool is_hovered(ButtonStatus status) {
  return status == ButtonStatus::Hovered;
}
bool is_pressed(ButtonStatus status) {
  return status == ButtonStatus::Pressed;
}
// Hovered or pressed: the statuses in which most buttons light up.
bool is_lit(ButtonStatus status) {
  return is_hovered(status) || is_pressed(status);
}

// An empty background, passed as {}, leaves the button without a fill of its own. Border width and
// colour keep their defaults, so a caller that wants an outline sets them afterwards.
ButtonStyle unsnapped(guikit::Background background, Color text, float radius) {
  ButtonStyle style;
  style.background = std::move(background);
  style.text_color = text;
  style.border.radius = guikit::Radius::all(radius);
  style.snap = false;
  return style;
}

ButtonStyle with_shadow(ButtonStyle style) {
  style.shadow = drop_shadow();
  return style;
}

}  // namespace

ButtonStyle outline_button_style(ButtonStatus status) {
  ButtonStyle style;
  style.text_color = guikit::k_black;
  // The width is 1 in both cases and only the colour changes, so lighting up does not alter the
  // border's size.
  style.border = {is_lit(status) ? guikit::k_white.with_alpha(0.25f) : guikit::k_transparent, 1.0f,
                  guikit::Radius::all(8)};
  return style;
}

ButtonStyle menu_button_style(ButtonStatus status) {
  ButtonStyle style = is_lit(status) ? unsnapped(theme::SURFACE, theme::TEXT, 8)
                                     : unsnapped(theme::MENU_BG, theme::TEXT_MUTED, 8);
  style.border.color = theme::MENU_SELECTED;
  style.border.width = 1;
  return style;
}

ButtonStyle ghost_button_style(ButtonStatus status) {
  return is_lit(status) ? unsnapped(theme::SURFACE, theme::TEXT, 6)
                        : unsnapped({}, theme::TEXT_MUTED, 6);
}

guikit::ButtonStyleFn list_row_style(bool selected) {
  return [selected](ButtonStatus status) {
    // Tested before the status, so a selected row looks the same hovered or pressed.
    if (selected) {
      return unsnapped(horizontal_gradient({{0.0f, theme::ACCENT.with_alpha(0.14f)},
                                            {1.0f, theme::ACCENT.with_alpha(0.03f)}}),
                       theme::TEXT, 0);
    }
    return is_lit(status) ? unsnapped(guikit::k_white.with_alpha(0.03f), theme::TEXT, 0)
                          : unsnapped({}, theme::TEXT, 0);
  };
}

guikit::ButtonStyleFn chip_button_style(bool selected) {
  return [selected](ButtonStatus status) {
    if (selected) return with_shadow(unsnapped(raised_gradient(), theme::TEXT, 6));
    return is_lit(status) ? unsnapped(guikit::k_white.with_alpha(0.035f), theme::TEXT, 6)
                          : unsnapped(guikit::k_black.with_alpha(0.18f), theme::TEXT_MUTED, 6);
  };
}

guikit::ButtonStyleFn toggle_button_style(bool on) {
  return [on](ButtonStatus status) {
    // Hover alone lifts the gradient: a button that is on goes to 0.08 under the pointer and back
    // to 0 while pressed.
    const float lift = is_hovered(status) ? 0.08f : 0.0f;
    if (on || is_pressed(status)) {
      return unsnapped(sunk_gradient(lift), on ? theme::TEXT : theme::TEXT_MUTED, 5);
    }
    return with_shadow(unsnapped(raised_gradient(lift), theme::TEXT_MUTED, 5));
  };
}

guikit::ButtonStyleFn tab_button_style(bool selected) {
  return [selected](ButtonStatus status) {
    // Pressed comes before selected, so even the selected tab sinks, and loses its shadow, while
    // held down.
    if (is_pressed(status)) return unsnapped(sunk_gradient(), theme::TEXT, 6);
    if (selected) return with_shadow(unsnapped(raised_gradient(), theme::TEXT, 6));
    return is_hovered(status) ? unsnapped(guikit::k_white.with_alpha(0.035f), theme::TEXT, 6)
                              : unsnapped({}, theme::TEXT_MUTED, 6);
  };
}

guikit::ButtonStyleFn sync_button_style(Color color, bool on) {
  return [color, on](ButtonStatus status) {
    // Unlike the toggle, this keeps the 0.08 lift while pressed.
    const float lift = is_lit(status) ? 0.08f : 0.0f;
    if (on || is_pressed(status))
      return unsnapped(sunk_gradient(lift), on ? color : theme::TEXT, 6);
    return with_shadow(
        unsnapped(raised_gradient(lift), is_hovered(status) ? theme::TEXT : theme::TEXT_MUTED, 6));
  };
}

}  // namespace faceplate
