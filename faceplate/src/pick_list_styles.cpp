#include "faceplate/pick_list_styles.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {

namespace {

constexpr float k_hover_lift = 0.08f;
constexpr float k_top_shine = 0.07f;

}  // namespace

guikit::PickListStyleFn pick_list_style(guikit::Color accent) {
  return [accent](guikit::PickListStatus status) {
    using S = guikit::PickListStatus;
    const bool open = status == S::Opened || status == S::OpenedHovered;
    guikit::Color top = theme::FIELD_BG, bottom = theme::FACE_LOW;
    if (open) {
      std::swap(top, bottom);
    } else if (status == S::Hovered) {
      top = mix_color(top, guikit::k_white, k_hover_lift);
      bottom = mix_color(bottom, guikit::k_white, k_hover_lift);
    }
    guikit::PickListStyle style;
    style.text_color = theme::TEXT;
    style.placeholder_color = theme::TEXT_DIM;
    style.handle_color = theme::TEXT_DIM;
    style.background = vertical_gradient(
        {{0.0f, mix_color(top, guikit::k_white, k_top_shine)}, {0.12f, top}, {1.0f, bottom}});
    const guikit::Color border =
        status == S::Active ? guikit::k_black.with_alpha(0.45f) : accent.with_alpha(0.6f);
    style.border = {border, 1.0f, guikit::Radius::all(6)};
    return style;
  };
}

guikit::MenuStyle menu_style() {
  guikit::MenuStyle style;
  style.background = theme::MENU_BG;
  style.border = {theme::MENU_SELECTED, 1.0f, guikit::Radius::all(8)};
  style.text_color = theme::TEXT_MUTED;
  style.selected_text_color = theme::TEXT;
  style.selected_background = theme::MENU_SELECTED;
  style.shadow = {};
  return style;
}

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
