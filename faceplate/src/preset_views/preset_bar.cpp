/*
 * Draws the preset bar: a step button at either side of a wide button that shows the current
 * preset and toggles the browser. The wide button's content is built up piece by piece, with
 * either a status text or the preset's category in the space on the right. Presses are sent as
 * browser messages; nothing here changes the preset itself.
 */
#include "faceplate/preset_views/preset_bar.hpp"

#include "faceplate/preset_view_styles.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"

#include <guikit/flex.hpp>
#include <guikit/font.hpp>
#include <guikit/label.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/unicode_text.hpp>

#include <string>

namespace faceplate {

namespace {

using guikit::Length;

// The icon font's down arrow as UTF-8.
std::string arrow_down_glyph() {
  std::string s;
  sigwork::append_utf8(s, guikit::k_arrow_down_glyph);
  return s;
}

}  // namespace

// The arrow text is for display; next alone decides the direction sent in Step.
guikit::Button preset_step_button(std::string_view arrow, bool next) {
  return guikit::Button(guikit::text(std::string(arrow))
                            .text_size(16)
                            .width(Length::fill())
                            .align_x(guikit::Alignment::Center))
      .on_press(sigwork::PresetBrowserMessage(sigwork::browser::Step{next}))
      .width(Length::fixed(28))
      .padding({2, 0, 2, 0})
      .style(header_button_style);
}

guikit::Element<sigwork::PresetBrowserMessage> preset_bar_view(std::uint8_t preset, bool modified,
                                                               std::optional<PresetStatus> status) {
  const sigwork::Preset shown(preset);
  guikit::Flex name =
      guikit::Flex::row().spacing(scaled_4()).align_items(guikit::Alignment::Center);
  // push is called on an rvalue, but its result is dropped and name is used again, so this relies
  // on push changing the row in place.
  std::move(name).push(
      guikit::text(std::string(sigwork::fmt_preset(shown))).text_size(12).color(theme::TEXT));
  if (modified) std::move(name).push(guikit::text("*").text_size(12).color(theme::ACCENT));
  // Both branches fill the remaining width and align to the end, which keeps the down arrow at the
  // right edge.
  if (status) {
    std::move(name).push(guikit::text(std::string(status->text))
                             .text_size(11)
                             .color(status->is_error ? theme::ACCENT : theme::TEXT)
                             .width(Length::fill())
                             .align_x(guikit::Alignment::End));
  } else {
    std::move(name).push(
        guikit::text(sigwork::to_upper_case(sigwork::display_name(shown.category())))
            .text_size(10.5f)
            .font(guikit::Font::mono())
            .color(theme::TEXT_DIM)
            .width(Length::fill())
            .align_x(guikit::Alignment::End));
  }
  std::move(name).push(guikit::text(arrow_down_glyph())
                           .font(guikit::Font::icons())
                           .text_size(11)
                           .color(theme::TEXT_DIM));
  // An edited sound no longer equals the shown preset, so Toggle carries k_no_preset instead of
  // its index.
  const std::uint8_t remembered = modified ? sigwork::k_no_preset : shown.index;
  // The row is moved into the button here, so its pieces must be pushed before this.
  guikit::Button name_button =
      guikit::Button(std::move(name).width(Length::fill()))
          .on_press(sigwork::PresetBrowserMessage(sigwork::browser::Toggle{remembered}))
          .width(Length::fill())
          .padding({4, 6, 4, 6})
          .style(header_button_style);
  return guikit::row(preset_step_button("\u2039", false), std::move(name_button),
                     preset_step_button("\u203A", true))
      .spacing(2)
      .width(Length::fill())
      .align_items(guikit::Alignment::Center);
}

}  // namespace faceplate
