/*
 * Defines the look of the pick lists: the closed field, its open menu, and a builder that combines
 * both with fixed text, handle and padding sizes. Field colours are worked out from the status
 * whenever the style function is called, while the menu style is built once per list.
 */
#include "faceplate/pick_list_styles.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {

guikit::PickListStyleFn pick_list_style(guikit::Color accent) {
  // accent is captured by value because the returned function outlives this call.
  return [accent](guikit::PickListStatus status) {
    const bool opened =
        status == guikit::PickListStatus::Opened || status == guikit::PickListStatus::OpenedHovered;
    // OpenedHovered counts as opened here, so an open list is not brightened.
    const bool hovered = status == guikit::PickListStatus::Hovered;
    guikit::Color top = theme::FIELD_BG;
    guikit::Color bottom = theme::FACE_LOW;
    if (opened) std::swap(top, bottom);  // the pressed look
    if (hovered) {
      top = mix_color(top, guikit::k_white, 0.08f);
      bottom = mix_color(bottom, guikit::k_white, 0.08f);
    }
    guikit::PickListStyle style;
    style.text_color = theme::TEXT;
    style.placeholder_color = theme::TEXT_DIM;
    style.handle_color = theme::TEXT_DIM;
    // A thin highlight: the gradient starts with top mixed slightly with white and reaches plain
    // top at 12% of its length.
    style.background = vertical_gradient(
        {{0.0f, mix_color(top, guikit::k_white, 0.07f)}, {0.12f, top}, {1.0f, bottom}});
    const guikit::Color edge = opened || hovered ? guikit::Color{accent.r, accent.g, accent.b, 0.6f}
                                                 : guikit::Color{0.0f, 0.0f, 0.0f, 0.45f};
    style.border = guikit::Border{edge, 1.0f, guikit::Radius::all(6)};
    return style;
  };
}

guikit::MenuStyle menu_style() {
  guikit::MenuStyle style;
  style.background = theme::MENU_BG;
  style.border = guikit::Border{theme::MENU_SELECTED, 1.0f, guikit::Radius::all(8)};
  style.text_color = theme::TEXT_MUTED;
  style.selected_text_color = theme::TEXT;
  style.selected_background = theme::MENU_SELECTED;
  style.shadow = guikit::Shadow{};
  style.rail_color = theme::MENU_SELECTED;
  style.scroller_color = theme::TEXT_DIM;
  return style;
}

// left_inset adds to the left padding alone: 12 makes it 20 while the right stays 8.
guikit::PickList styled_pick_list(std::vector<std::string> labels,
                                  std::optional<std::size_t> selected,
                                  std::vector<std::any> messages, float width, guikit::Color accent,
                                  float left_inset) {
  return guikit::PickList(std::move(labels), selected, std::move(messages))
      .width(guikit::Length::fixed(width))
      .text_size(11)
      .handle_size(8)
      .padding({4, 8, 4, 8 + left_inset})
      .style(pick_list_style(accent))
      .menu_style(menu_style());
}

}  // namespace faceplate
