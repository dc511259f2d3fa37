/*
 * Builds the window's element tree from the editor state: a header, then either the preset browser
 * or the current page with its zone labels, then the keyboard. view() first records the values the
 * tree depends on, then builds it under the UI scale for the window's size. The tree changes no
 * state itself; its controls produce messages that come back through update(). Widgets from the
 * shared libraries emit their own message types, which are mapped to EditorMessage here.
 */
#include "editor/quarvent_gui.hpp"

#include "editor/fx_page.hpp"
#include "editor/organ_page.hpp"
#include "editor/small_label.hpp"
#include "editor/zone_labels.hpp"

#include <faceplate/button_styles.hpp>
#include <faceplate/container_styles.hpp>
#include <faceplate/modulation/mod_routes.hpp>
#include <faceplate/preset_views/preset_bar.hpp>
#include <faceplate/preset_views/preset_browser_view.hpp>
#include <faceplate/theme.hpp>
#include <faceplate/ui_scale.hpp>
#include <faceplate/view_helpers.hpp>
#include <faceplate/widgets/keyboard.hpp>
#include <faceplate/widgets/scope.hpp>
#include <faceplate/widgets/zone_bar.hpp>
#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/space.hpp>
#include <guikit/stack.hpp>
#include <guikit/tooltip.hpp>

#include <algorithm>
#include <string>

namespace quarvent::editor {

namespace {

using faceplate::scaled_12;
using faceplate::scaled_8;
namespace theme = faceplate::theme;
using guikit::Element;
using guikit::Length;

constexpr guikit::Color k_ground = guikit::Color::rgb8(0x08, 0x09, 0x0A);
constexpr float k_header_height = 44.0f;

enum class IconGlyph { copy, paste };

// A header button showing a Phosphor glyph, with its label as a tooltip below it.
guikit::Tooltip icon_button(IconGlyph glyph, const std::string& label, EditorMessage message) {
  const char* text = glyph == IconGlyph::copy ? "\uE1CA" : "\uE198";
  // The text fills the fixed width of 26 and is centred in it, so both icons sit in the middle
  // whatever the width of their glyphs.
  auto button = guikit::Button(guikit::text(text)
                                   .font(guikit::Font::phosphor())
                                   .text_size(14)
                                   .width(Length::fill())
                                   .align_x(guikit::Alignment::Center))
                    .on_press(std::move(message))
                    .width(Length::fixed(26))
                    .padding({4, 0, 4, 0})
                    .style(faceplate::ghost_button_style);
  return guikit::Tooltip(std::move(button), small_label(label), guikit::Tooltip::Position::Bottom)
      .padding(0);
}

}  // namespace

Element<EditorMessage> QuarventGui::root_view() const {
  const ShellState& s = shell_state_;
  const std::uint8_t preset = current_preset();

  std::optional<faceplate::PresetStatus> status;
  // No clock is needed here: tick() clears the expiry once it has passed, so a set expiry means
  // the status still shows.
  if (s.status.expires) status = faceplate::PresetStatus{s.status.text, s.status.is_error};
  auto preset_group =
      faceplate::bounded_box(
          guikit::row(faceplate::preset_bar_view(preset, preset_modified_, status)
                          .map(wrap_browser_message),
                      guikit::Container(guikit::Space(Length::fixed(1), Length::fixed(18)))
                          .style(faceplate::fill_style(theme::MENU_SELECTED)),
                      icon_button(IconGlyph::copy, "Copy preset", message::CopyPreset{}),
                      icon_button(IconGlyph::paste, "Paste preset", message::PastePreset{}))
              .spacing(2)
              .width(Length::fill())
              .align_items(guikit::Alignment::Center))
          .width(Length::fixed(400));
  // There are two tabs, 0 and 1, so a page beyond the FX page gives 2 and neither is marked as
  // selected.
  const std::size_t selected_tab = page_ <= k_fx_page ? static_cast<std::size_t>(page_) : 2;
  auto tabs = faceplate::segmented_tabs({"Organ", "FX"}, selected_tab, [](std::size_t i) {
                // The tab's index is cast straight to a page, so the order of the labels must
                // follow the page values.
                return select_page_message(static_cast<EditorPage>(i));
              }).width(Length::fixed(120));
  // The column around the header already has a side padding of 3, which is taken off here so that
  // the header's content starts scaled_12() from the window's edge: where that is 12, 9 + 3.
  const float side = scaled_12() - 3.0f;
  guikit::Flex header =
      guikit::row(guikit::row(guikit::text("Quarvent")
                                  .font(guikit::Font::geist(guikit::Weight::Semibold))
                                  .text_size(16)
                                  .color(theme::TEXT))
                      .spacing(scaled_8())
                      .width(Length::fixed(120)),
                  std::move(preset_group), guikit::Space::with_width(Length::fill()),
                  std::move(tabs))
          .height(Length::fixed(k_header_height))
          .width(Length::fill())
          .padding({0, side, 0, side})
          .spacing(scaled_12())
          .align_items(guikit::Alignment::Center);
  // The scope is added after the tabs, at the end of the row, and only when there is scope data to
  // draw.
  if (startup_.shared.scope) {
    std::move(header).push(faceplate::Scope(startup_.shared.scope)
                               .width(Length::fixed(112))
                               .height(Length::fixed(32))
                               .color(theme::ACCENT));
  }

  guikit::Flex column = guikit::Flex::column().push(std::move(header));
  // The open browser takes the place of both the page and the zone labels. The keyboard is added
  // after the branch, so it stays playable while browsing.
  if (s.browser.open) {
    std::move(column).push(
        faceplate::preset_browser_view(s.browser, preset).map(wrap_browser_message));
  } else {
    // Wrapping both views in AnyElement gives the two branches one type, as the conditional
    // operator requires. Every page other than the organ page gets the FX view.
    guikit::AnyElement page =
        page_ == k_organ_page ? guikit::AnyElement(organ_page_view(params()))
                              : guikit::AnyElement(fx_page_view(params(), mod_page_, rack_, now()));
    std::move(column).push(guikit::column(std::move(page)).height(Length::fill()));
    // Tests the same model index as tick() does for continental, with the opposite sense: index 1
    // is compact, any other continental. This one reads the parameter directly, while the keyboard
    // below uses the value of the last tick.
    const bool is_compact = params().model.index() == 1;
    const std::int32_t octave = params().octave.value();
    std::move(column).push(zone_labels(faceplate::ZoneBar(k_zone_low, k_zone_high),
                                       key_runs(is_compact, octave), is_compact,
                                       is_compact && octave <= 0, octave)
                               .into_element()
                               .map(wrap_param_message));
  }
  std::optional<faceplate::NoteRange> range;
  // The two ends may be stored in either order, so they are sorted, and the upper one is capped at
  // 127: {96, 36} gives 36 to 96, and {40, 200} gives 40 to 127.
  if (s.keyboard_range) {
    const auto [a, b] = *s.keyboard_range;
    range = faceplate::NoteRange{std::min(a, b), std::min<std::uint8_t>(std::max(a, b), 127)};
  }
  // Shows the notes the last tick read from the queue, not the keys pressed here. A press
  // therefore lights its key only once it is reported as held, and notes from other sources light
  // up as well.
  std::move(column).push(faceplate::Keyboard(s.held_keys)
                             .width(Length::fill())
                             .height(Length::fixed(s.keyboard_height))
                             .range(range)
                             .reversed(s.continental)
                             .accent(theme::ACCENT)
                             .key_labels(sigwork::key_labels(s.computer_keys))
                             .on_press([](std::uint8_t n) {
                               // Press and release both have to reach update_shell(), which tracks
                               // the keys that are down; a lost release would leave the note held
                               // until the window closes.
                               return wrap_shell_message(faceplate::key_press_message(n));
                             })
                             .on_release([](std::uint8_t n) {
                               return wrap_shell_message(faceplate::key_release_message(n));
                             }));

  guikit::Stack root = guikit::Stack().push(guikit::Container(std::move(column)
                                                                  .padding({0, 3, 3, 3})
                                                                  .spacing(3)
                                                                  .width(Length::fill())
                                                                  .height(Length::fill()))
                                                .width(Length::fill())
                                                .height(Length::fill())
                                                .style(faceplate::fill_style(k_ground)));
  // The dragged chip is drawn above everything else but ignores input, so the controls beneath it
  // still get the pointer while the drag goes on.
  if (mod_page_.dragging != faceplate::k_no_mod_source)
    std::move(root).push(drag_chip_layer(mod_page_), guikit::Stack::Input::Ignores);
  return root;
}

Element<EditorMessage> scaled_view(const QuarventGui& gui, guikit::Size window) {
  // The scale holds while this object lives, so it has to be a named local that outlasts
  // root_view(), where sizes such as scaled_12() are read. A 1350 x 725 window gives the smaller
  // of 1.5 and 1.25, so 1.25.
  const faceplate::ScopedUiScale scale(faceplate::ui_scale_for_size(
      window.width, window.height, faceplate::k_base_width, faceplate::k_base_height));
  return gui.root_view();
}

Element<EditorMessage> QuarventGui::view(guikit::Size window) {
  // The inputs are recorded before the tree is built. If a value changes or a notice expires in
  // between, the record is older than the view, and the next comparison merely causes one more
  // rebuild. In the opposite order the record could match while the view still showed the old
  // value.
  read_view_inputs(built_inputs_);
  view_dirty_ = false;
  return scaled_view(*this, window);
}

}  // namespace quarvent::editor
