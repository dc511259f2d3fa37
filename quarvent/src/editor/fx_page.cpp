/*
 * Builds the FX page: a modulation panel with two slot rows above the effects rack, and the chip
 * drawn at the cursor during a drag. The view functions read the parameters and page state and
 * change neither; clicks and edits come back as editor messages. Widgets that speak in parameter
 * messages are mapped through wrap_param_message, while the rack, which is not tied to the
 * editor's type, carries its messages in std::any until the page unwraps them. The parameters and
 * the page state must outlive the view, because parts of it hold pointers to them.
 */
#include "editor/fx_page.hpp"

#include "editor/small_label.hpp"

#include <faceplate/button_styles.hpp>
#include <faceplate/container_styles.hpp>
#include <faceplate/fx_rack/fx_rack_view.hpp>
#include <faceplate/modulation/mod_decorations.hpp>
#include <faceplate/modulation/mod_pick_lists.hpp>
#include <faceplate/modulation/mod_routes.hpp>
#include <faceplate/modulation/mod_sources.hpp>
#include <faceplate/text_paint.hpp>
#include <faceplate/theme.hpp>
#include <faceplate/ui_scale.hpp>
#include <faceplate/view_helpers.hpp>
#include <faceplate/widgets/power_toggle.hpp>
#include <faceplate/widgets/value_bar.hpp>
#include <guikit/button.hpp>
#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/mouse_area.hpp>
#include <guikit/space.hpp>
#include <guikit/stack.hpp>
#include <guikit/tooltip.hpp>
#include <sigwork/params/matrix/mod_target.hpp>

#include <array>
#include <numeric>
#include <string>
#include <vector>

namespace quarvent::editor {

namespace {

namespace theme = faceplate::theme;
using faceplate::ParamMessage;
using guikit::Element;
using guikit::Length;

// Shared by the title rows and the slot rows. k_title_height is written out as twice this value,
// so the two must change together.
constexpr float k_row_height = 24.0f;
constexpr float k_title_height = 48.0f;  // two title rows
constexpr float k_source_list_width = 87.0f;
constexpr float k_target_list_width = 150.0f;
constexpr float k_source_list_inset = 3.0f;
constexpr float k_amount_width = 56.0f;
constexpr guikit::Vector k_chip_offset{12, 8};

// Rotary Speed and Rotary Brake show their amounts as thresholds.
constexpr std::uint8_t k_threshold_unit = 3;
constexpr std::uint8_t k_plain_unit = 0;

// Depends on the destinations' byte values: 1 and 2 take the threshold unit, everything else, 0
// included, the plain one. Renumbering the destinations would put the unit on the wrong rows.
std::uint8_t amount_unit(std::uint8_t target) {
  return target == 1 || target == 2 ? k_threshold_unit : k_plain_unit;
}

guikit::Label small_text(std::string text, guikit::Color color) {
  return guikit::text(std::move(text)).text_size(11).color(color);
}

// Takes the state wanted after the click, so a toggle passes the negation of what it shows. On
// becomes 1.0 and off 0.0.
EditorMessage set_once(plugkit::ParamRef param, bool on) {
  return wrap_param_message(ParamMessage::set_once(param, on ? 1.0f : 0.0f));
}

// Every destination but Off.
std::vector<std::uint8_t> target_options() {
  // The count includes Off, which is value 0, so the list is one shorter and counts from 1: a
  // count of 4 would give 1, 2, 3.
  std::vector<std::uint8_t> targets(sigwork::k_mod_destination_count - 1);
  std::iota(targets.begin(), targets.end(), std::uint8_t{1});
  return targets;
}

// Two rows of k_row_height with scaled_4 between them, the same height as the two slot rows beside
// it, so both columns line up.
guikit::Flex title_block(OrganParams& params, const faceplate::ModPageState& page) {
  auto hold = Element<ParamMessage>(faceplate::PowerToggle(params.pedal_hold).color(page.accent))
                  .map(wrap_param_message);
  return guikit::column(
             guikit::row(faceplate::panel_title_text("Mod")).height(Length::fixed(k_row_height)),
             guikit::row(small_text("Holds notes", theme::TEXT_MUTED), std::move(hold))
                 .spacing(faceplate::scaled_6())
                 .height(Length::fixed(k_row_height))
                 .align_items(guikit::Alignment::Center))
      .spacing(faceplate::scaled_4());
}

// One modulation route as a row: bypass swatch, source, target, amount bar, amount text, polarity
// and removal. The index must be the slot's position in the slot array, since removal sends only
// that number.
guikit::AnyElement slot_row(sigwork::ModSlotParams& slot, std::uint64_t index,
                            const faceplate::ModPageState& page) {
  // Read once, so that all parts of the row that depend on the route show the same state even if a
  // parameter changes while the row is being built.
  const sigwork::ModRoute route = slot.route();
  const std::uint8_t source = sigwork::to_byte(route.source);
  const std::uint8_t target = sigwork::to_byte(route.target);
  const bool bypass = route.bypass;
  const guikit::Color own = faceplate::mod_source_color(source);
  // A bypassed row turns its strip and bar to the hint colour. The swatch gets the source's own
  // colour plus the bypass flag and does its own dimming.
  const guikit::Color color = bypass ? theme::HINT : own;

  auto swatch = guikit::Tooltip(
      guikit::Button(guikit::Container(guikit::Space(Length::fixed(8), Length::fixed(8)))
                         .width(Length::fixed(8))
                         .height(Length::fixed(8))
                         .style(faceplate::halo_swatch_style(own, bypass)))
          .padding(guikit::Padding::all(4))
          .style(faceplate::outline_button_style)
          .on_press(set_once(slot.byp, !bypass)),
      small_label(bypass ? "Bypassed: click to turn on" : "On: click to bypass"),
      guikit::Tooltip::Position::Top);

  // The choice depends on the page state, unlike the targets, which are the same for every row.
  const std::vector<std::uint8_t> sources = faceplate::offered_mod_sources(page);
  auto strip = guikit::Container(guikit::Space(Length::fixed(3), Length::fill()))
                   .width(Length::fixed(3))
                   .height(Length::fill())
                   .style(faceplate::side_tab_style(color));
  // The coloured strip lies over the list's left edge and ignores input, so a click on it still
  // opens the list. The list's inset equals the strip's width of 3, which keeps the two from
  // overlapping; change both together.
  auto source_list =
      guikit::Stack()
          .push(faceplate::source_pick_list(sources, source, k_source_list_width, page.accent,
                                            k_source_list_inset, slot.src)
                    .map(wrap_param_message))
          .push(std::move(strip), guikit::Stack::Input::Ignores);

  // Off is left out, so a route is not switched off through this list; the removal button clears
  // the slot and the swatch bypasses it.
  const std::vector<std::uint8_t> targets = target_options();
  auto target_list =
      faceplate::target_pick_list(targets, target, k_target_list_width, page.accent, slot)
          .map(wrap_param_message);

  // The bar gets the address of the amount parameter, not a copy of its value, so the slot must
  // stay alive as long as the bar.
  faceplate::ValueBar bar;
  bar.param = &slot.amt;
  bar.text_size = 11;
  bar.bipolar = true;
  bar.width = Length::fill();
  bar.color = color;
  bar.disabled = bypass;

  // The unit follows the target, so the same stored amount can read differently after another
  // target is picked. The fixed width keeps the bar from changing length as the digits change.
  auto amount = guikit::text(sigwork::fmt_mod_amount(amount_unit(target), route.amount))
                    .font(guikit::Font::mono())
                    .text_size(11)
                    .color(bypass ? theme::HINT : theme::TEXT)
                    .align_x(guikit::Alignment::End)
                    .width(Length::fixed(k_amount_width));

  // The direction follows from the source and the flip together, so a given flip does not mean the
  // same direction for every source. The button therefore inverts the stored flip instead of
  // storing a direction.
  const bool both = faceplate::swings_both_ways(source, route.flip);
  auto polarity = guikit::Tooltip(
      guikit::Button(guikit::text(both ? "\u00B1" : "+")
                         .font(guikit::Font::mono(guikit::Weight::Medium))
                         .text_size(11))
          .padding({0, 5, 0, 5})
          .style(faceplate::tab_button_style(true))
          .on_press(set_once(slot.flip, !route.flip)),
      small_label(both ? "Swings both ways: click for one way" : "Swings one way: click for both"),
      guikit::Tooltip::Position::Top);

  guikit::AnyElement remove;
  // Only the exact pair of source and target is protected. Such a row shows "gate" in place of the
  // removal button, and picking another source or target brings the button back at the next build.
  if (page.protected_pair == std::pair{source, target}) {
    remove = guikit::Container(small_text("gate", theme::TEXT_DIM))
                 .height(Length::fixed(k_row_height))
                 .align_y(guikit::Alignment::Center);
  } else {
    remove = guikit::Button(guikit::text("\u00D7").text_size(12))
                 .padding({0, 6, 0, 6})
                 .style(faceplate::menu_button_style)
                 .on_press(wrap_mod_page_message(faceplate::mod_page::ClearSlot{index}));
  }

  return guikit::Container(
             guikit::row(std::move(swatch), std::move(source_list), std::move(target_list),
                         Element<ParamMessage>(std::move(bar)).map(wrap_param_message),
                         std::move(amount), std::move(polarity), std::move(remove))
                 .height(Length::fixed(k_row_height))
                 .spacing(faceplate::scaled_4())
                 .align_items(guikit::Alignment::Center))
      .width(Length::fill())
      .padding({0, 4, 0, 0})
      .style(faceplate::row_band_style(false));
}

// The notice must be set, since it is dereferenced without a test; mod_panel checks that first.
// Errors take the page's accent colour, other notices the muted one.
guikit::AnyElement notice_row(const faceplate::ModPageState& page) {
  guikit::Flex row =
      guikit::row(small_text(*page.notice, page.notice_is_error ? page.accent : theme::TEXT_MUTED))
          .spacing(faceplate::scaled_6())
          .align_items(guikit::Alignment::Center);
  if (page.notice_offers_mod_page) {
    std::move(row).push(guikit::Button(guikit::text("Mod page").text_size(11))
                            .padding({2, 8, 2, 8})
                            .style(faceplate::menu_button_style)
                            .on_press(wrap_mod_page_message(faceplate::mod_page::DismissNotice{})));
  }
  return row;
}

// Shown while a source is selected, so the selection must be a real source here. Name and colour
// both come from it, and Done sends the same Escape message as the Escape key does.
guikit::AnyElement hint_row(const faceplate::ModPageState& page) {
  const std::uint8_t source = page.selected;
  // Pressing the chip grabs the source; the drag then ends through the MouseReleased or CancelDrag
  // messages of mod_page_event_filter.
  auto chip = guikit::MouseArea(faceplate::source_chip(source))
                  .on_press(wrap_mod_page_message(faceplate::mod_page::GrabSource{source}));
  return guikit::row(std::move(chip),
                     small_text("Drag a control to set its " +
                                    std::string(faceplate::mod_source_name(source)) +
                                    " amount; click to add or remove",
                                faceplate::mod_source_color(source)),
                     guikit::Button(guikit::text("Done").text_size(11))
                         .padding({2, 10, 2, 10})
                         .style(faceplate::menu_button_style)
                         .on_press(wrap_mod_page_message(faceplate::mod_page::Escape{})))
      .spacing(faceplate::scaled_6())
      .align_items(guikit::Alignment::Center);
}

// The panel has room for one content at a time, chosen in order: a selected source first, then a
// notice that has not run out, then the slot rows. A notice raised during a selection stays hidden
// and appears afterwards only if time is left.
guikit::AnyElement mod_panel(OrganParams& params, const faceplate::ModPageState& page,
                             guikit::Instant now) {
  guikit::AnyElement content;
  if (page.selected != faceplate::k_no_mod_source) {
    content = hint_row(page);
  } else if (page.notice && now < page.notice_expires) {
    // The notice is gone from the first build at or after its expiry time. Nothing is cleared
    // here, so the stale text may remain in the page state without being shown.
    content = notice_row(page);
  } else {
    // Only slots 0 and 1 have rows here. The literal index repeats the array position and must
    // match it, or removal would clear the other slot.
    content = guikit::column(slot_row(params.mod.slots[0], 0, page),
                             slot_row(params.mod.slots[1], 1, page))
                  .spacing(faceplate::scaled_4());
  }
  return guikit::Container(
             guikit::row(title_block(params, page),
                         guikit::Container(faceplate::vertical_rule())
                             .height(Length::fixed(k_title_height + faceplate::scaled_4())),
                         guikit::Container(std::move(content)).width(Length::fill()))
                 .spacing(faceplate::scaled_12())
                 .align_items(guikit::Alignment::Start))
      .width(Length::fill())
      .padding({faceplate::scaled_6(), faceplate::scaled_8(), faceplate::scaled_6(),
                faceplate::scaled_8()})
      .style(faceplate::panel_body_style());
}

}  // namespace

Element<EditorMessage> fx_page_view(OrganParams& params, const faceplate::ModPageState& page,
                                    const faceplate::FxRackState& rack, guikit::Instant now) {
  // Copied into both the knob wrapper and the live value below. The copies still point to the same
  // page state and effects parameters, so those must outlive the callables.
  const faceplate::ModDecorations mod{&page, params.mod.slots, &params.fx, now};
  faceplate::PanelCallables calls;
  // The any must hold a full EditorMessage, which wrap_param_message returns. A bare
  // message::Param inside it would not match the type the page takes out again.
  calls.on_param = [](ParamMessage m) { return std::any(wrap_param_message(m)); };
  calls.wrap_knob = [wrap = faceplate::WrapModKnob<EditorMessage>{mod, wrap_mod_page_message,
                                                                  wrap_param_message}](
                        faceplate::Knob knob, std::uint8_t slot) {
    return guikit::AnyElement(wrap(slot, std::move(knob)));
  };
  calls.live_value = faceplate::ModLiveValue{mod};
  // Same rule as for on_param: the rack's own messages are wrapped as an EditorMessage before they
  // go into the any.
  const faceplate::RackWrap on_rack = [](faceplate::FxRackMessage m) {
    return std::any(wrap_fx_rack_message(m));
  };
  // The rack's elements publish editor messages without naming their type; this names it.
  auto rack_view = Element<EditorMessage>(
      guikit::make_map_widget(faceplate::fx_rack_view(rack, params.fx, on_rack, calls),
                              [](std::any&& m) { return std::move(m); }));
  return guikit::column(mod_panel(params, page, now), std::move(rack_view))
      .spacing(3)
      .height(Length::fill());
}

// Draws the source held in page.dragging without testing whether a drag is on, so that decision is
// the caller's.
Element<EditorMessage> drag_chip_layer(const faceplate::ModPageState& page) {
  // Top and left padding do the positioning: with the cursor at (100, 50) the chip starts at x
  // 112, y 58, below and to the right of the pointer.
  return guikit::Container(faceplate::source_chip(page.dragging))
      .padding({page.cursor.y + k_chip_offset.y, 0, 0, page.cursor.x + k_chip_offset.x});
}

}  // namespace quarvent::editor
