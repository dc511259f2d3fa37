/*
 * Builds the preset browser as two panels side by side: type filters on the left, and on the right
 * a search field, character filters and the list of presets. The view reads the browser state and
 * the current preset index and keeps no state of its own. Presses and typing become
 * PresetBrowserMessage values, so a change shows up when the view is built again from the new
 * state. Small helpers supply the chips, dots and key hints.
 */
#include "faceplate/preset_views/preset_browser_view.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/preset_view_styles.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"
#include "faceplate/view_helpers.hpp"

#include <guikit/font.hpp>
#include <guikit/label.hpp>
#include <guikit/scrollable.hpp>
#include <guikit/space.hpp>
#include <sigwork/presets/character_tag.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/unicode_text.hpp>

#include <string>

namespace faceplate {

namespace {

using guikit::Alignment;
using guikit::Length;
using sigwork::Preset;
using sigwork::PresetBrowserMessage;
using Message = PresetBrowserMessage;

// One value serves both bar and scroller, so the scroller fills the bar's full width.
constexpr float k_scrollbar = 10.0f;

guikit::Scrollable list_scroller(guikit::AnyElement content) {
  return guikit::Scrollable(std::move(content))
      .scrollbar_width(k_scrollbar)
      .scroller_width(k_scrollbar)
      .margin(0);
}

std::size_t count_of_category(const std::vector<Preset>& presets, sigwork::PresetCategory c) {
  std::size_t n = 0;
  for (const Preset p : presets) n += p.category() == c ? 1 : 0;
  return n;
}

guikit::Container type_panel(const sigwork::PresetBrowser& browser) {
  // Two preset sets are used: preset_list decides which types get a chip, and matching gives the
  // numbers on them. A type whose presets all fail the search therefore stays in the list with a
  // count of 0.
  const std::vector<Preset> matching = sigwork::presets_matching_search(browser);
  guikit::Flex chips = guikit::Flex::column().spacing(3).width(Length::fill());
  // k_no_preset stands for no chosen type here, so it must differ from the category numbers used
  // below.
  std::move(chips).push(
      filter_chip(browser.type_filter, "All", matching.size(), sigwork::k_no_preset));
  // Relies on the category enum running from 0 without gaps, because the loop counter is cast to
  // it and also sent as the filter value.
  for (std::uint8_t c = 0; c < sigwork::k_preset_category_count; ++c) {
    const auto category = static_cast<sigwork::PresetCategory>(c);
    if (count_of_category(browser.preset_list, category) == 0) continue;
    std::move(chips).push(filter_chip(browser.type_filter, sigwork::display_name(category),
                                      count_of_category(matching, category), c));
  }
  guikit::Button clear = guikit::Button(guikit::text("Clear").text_size(11))
                             .padding({1, 7, 1, 7})
                             .style(toggle_chip_style(false));
  // on_press is left off when there is nothing to clear, so the button then sends no message.
  if (!browser.has_no_filter())
    std::move(clear).on_press(Message(sigwork::browser::ClearFilters{}));
  return titled_panel("Type", std::move(clear), list_scroller(std::move(chips)))
      .width(Length::fixed(176));
}

// bit is the tag's position in the character mask and also its index in the name table, so both
// must keep the same order.
guikit::Button character_chip(std::uint8_t bit, bool selected) {
  return guikit::Button(
             guikit::row(
                 filter_dot(selected ? theme::ACCENT : theme::LAMP_OFF),
                 guikit::text(std::string(sigwork::k_character_tag_names[bit])).text_size(11))
                 .spacing(scaled_6())
                 .align_items(Alignment::Center))
      .on_press(Message(sigwork::browser::ToggleCharacter{bit}))
      .padding({2, 8, 2, 8})
      .style(toggle_chip_style(selected));
}

// The current row differs in weight, colours and marker. A press selects by preset index, not by
// row position, so filtering does not affect which preset is chosen.
guikit::Button preset_row(Preset p, bool current) {
  std::string tags;
  for (const std::string_view name :
       sigwork::character_tag_names(sigwork::character_tags(p.sound()))) {
    // Separates from the second tag on: tags a and b are joined by one dot, and a sound without
    // tags gives an empty text.
    if (!tags.empty()) tags += " \u00B7 ";
    tags += name;
  }
  const guikit::Weight weight = current ? guikit::Weight::Medium : guikit::Weight::Normal;
  // The marker takes its width of 3 in other rows too, drawn transparent, so the text columns line
  // up.
  auto row =
      guikit::row(guikit::Container(guikit::Space(Length::fixed(0), Length::fixed(0)))
                      .width(Length::fixed(3))
                      .height(Length::fill())
                      .style(background_style(current ? theme::ACCENT : guikit::k_transparent)),
                  guikit::text(std::string(sigwork::fmt_preset(p)))
                      .text_size(12)
                      .font(guikit::Font::geist(weight))
                      .color(current ? theme::ACCENT : theme::TEXT_MUTED)
                      .width(Length::fixed(220)),
                  guikit::text(sigwork::to_upper_case(sigwork::display_name(p.category())))
                      .text_size(10.5f)
                      .font(guikit::Font::mono())
                      .color(current ? theme::TEXT_MUTED : theme::HINT)
                      .width(Length::fixed(90)),
                  guikit::text(std::move(tags))
                      .text_size(11)
                      .color(current ? theme::TEXT_MUTED : theme::TEXT_DIM)
                      .width(Length::fill()))
          .spacing(scaled_10())
          .height(Length::fill())
          .align_items(Alignment::Center);
  return guikit::Button(std::move(row))
      .on_press(Message(sigwork::browser::Select{p.index}))
      .width(Length::fill())
      .height(Length::fixed(26))
      .padding({0, scaled_10(), 0, 0})
      .style(preset_row_style(current));
}

guikit::Container presets_panel(const sigwork::PresetBrowser& browser, std::uint8_t current) {
  const std::vector<Preset> visible = sigwork::visible_presets(browser);
  // Shown presets against the whole list, for example "12 of 128".
  auto count = guikit::text(std::to_string(visible.size()) + " of " +
                            std::to_string(browser.preset_list.size()))
                   .text_size(11)
                   .font(guikit::Font::mono())
                   .color(theme::TEXT_DIM);
  guikit::Flex content = guikit::Flex::column().spacing(scaled_8()).width(Length::fill());
  std::move(content).push(guikit::TextInput("Search name, type or character\u2026", browser.search)
                              .id(std::string(sigwork::k_preset_browser_search_id))
                              .on_input([](std::string text) {
                                // An edit sends the whole text, not the difference; the field is
                                // built from browser.search, so that state has to be updated for
                                // the typing to stay.
                                return Message(sigwork::browser::Search{std::move(text)});
                              })
                              .on_submit(Message(sigwork::browser::Keep{}))
                              .size(12)
                              .padding({8, 10, 8, 10})
                              .width(Length::fill())
                              .style(search_field_style));
  if (!browser.preset_list.empty()) {
    // Union of the tags found in the whole list, not just in the visible presets, so chips do not
    // vanish while filtering. The type has room for 16 tags.
    std::uint16_t tags = 0;
    for (const Preset p : browser.preset_list) tags |= sigwork::character_tags(p.sound());
    guikit::Flex chips = guikit::Flex::row().spacing(scaled_4()).align_items(Alignment::Center);
    std::move(chips).push(guikit::text("Character").text_size(11).color(theme::TEXT_DIM));
    for (std::uint8_t bit = 0; bit < sigwork::k_character_tag_count; ++bit) {
      // The shift binds tighter than the &, so this tests one bit: tags 5 (binary 101) gives chips
      // for bits 0 and 2.
      if ((tags >> bit & 1) == 0) continue;
      std::move(chips).push(character_chip(bit, (browser.character_mask >> bit & 1) != 0));
    }
    std::move(content).push(std::move(chips));
  }
  guikit::AnyElement listing;
  if (visible.empty()) {
    listing = guikit::Container(guikit::text("No presets match. Clear the filters to see them all.")
                                    .text_size(12)
                                    .color(theme::TEXT_DIM))
                  .padding(guikit::Padding::all(scaled_12()));
  } else {
    guikit::Flex rows = guikit::Flex::column().width(Length::fill());
    for (const Preset p : visible) std::move(rows).push(preset_row(p, p.index == current));
    // Just the rows scroll; the search field and chips are outside the scroller and stay in view.
    listing = list_scroller(std::move(rows)).width(Length::fill()).height(Length::fill());
  }
  // The well fills the same space in both cases, so the panel keeps its layout when no preset
  // matches.
  std::move(content).push(guikit::Container(std::move(listing))
                              .padding({scaled_4(), 0, scaled_4(), 0})
                              .width(Length::fill())
                              .height(Length::fill())
                              .style(well_style()));
  // The hints are plain labels and send no messages.
  std::move(content).push(guikit::row(key_hint({"\u2191", "\u2193"}, "audition"),
                                      key_hint({"Enter"}, "keep"), key_hint({"Esc"}, "go back"))
                              .spacing(scaled_12())
                              .align_items(Alignment::Center));
  return titled_panel("Presets", std::move(count), std::move(content).height(Length::fill()))
      .width(Length::fill())
      .height(Length::fill());
}

}  // namespace

guikit::Button filter_chip(std::uint8_t selected_type, std::string_view label, std::size_t count,
                           std::uint8_t value) {
  // value and selected_type share one number space: category numbers, plus k_no_preset for the All
  // chip.
  const bool selected = value == selected_type;
  auto content =
      guikit::row(
          filter_dot(selected ? theme::ACCENT : theme::LAMP_OFF),
          guikit::text(std::string(label))
              .text_size(12)
              .font(guikit::Font::geist(selected ? guikit::Weight::Medium : guikit::Weight::Normal))
              .color(count > 0 ? theme::TEXT : theme::HINT)
              .width(Length::fill()),
          guikit::text(std::to_string(count))
              .text_size(11)
              .font(guikit::Font::mono())
              .color(theme::TEXT_DIM))
          .spacing(scaled_6())
          .width(Length::fill())
          .align_items(Alignment::Center);
  guikit::Button chip = guikit::Button(std::move(content))
                            .width(Length::fill())
                            .padding({5, 8, 5, 8})
                            .style(chip_button_style(selected));
  // A chip with count 0 takes no press unless it is the selected one, which stays pressable even
  // when a search empties it.
  if (count > 0 || selected) std::move(chip).on_press(Message(sigwork::browser::SetType{value}));
  return chip;
}

guikit::Container filter_dot(guikit::Color color) {
  return guikit::Container(guikit::Space(Length::fixed(5), Length::fixed(5)))
      .width(Length::fixed(5))
      .height(Length::fixed(5))
      .style(dot_style(color));
}

guikit::Flex key_hint(const std::vector<std::string_view>& keys, std::string_view label) {
  guikit::Flex hint = guikit::Flex::row().spacing(scaled_4()).align_items(Alignment::Center);
  // Each key gets its own cap and the label follows the last one, so two arrow keys give two caps
  // and one text.
  for (const std::string_view key : keys) {
    std::move(hint).push(guikit::Container(guikit::text(std::string(key))
                                               .text_size(10.5f)
                                               .font(guikit::Font::mono())
                                               .color(theme::TEXT_MUTED))
                             .padding({1, 5, 1, 5})
                             .style(key_cap_style()));
  }
  return std::move(hint).push(
      guikit::text(std::string(label)).text_size(11).color(theme::TEXT_DIM));
}

guikit::TextInputStyle search_field_style(guikit::TextInputStatus status) {
  guikit::TextInputStyle s;
  // Gives a sunken look: the gradient starts darker and reaches PANEL_BG at 12% of its length.
  s.background = vertical_gradient(
      {{0.0f, mix_color(theme::PANEL_BG, guikit::k_black, 0.55f)}, {0.12f, theme::PANEL_BG}});
  // Focus changes the border alone; the other colours are the same in all states.
  s.border = {
      status == guikit::TextInputStatus::Focused ? theme::ACCENT.with_alpha(0.5f) : theme::WELL_BG,
      1.0f, guikit::Radius::all(4)};
  s.placeholder = theme::TEXT_DIM;
  s.value = theme::TEXT;
  s.selection = theme::ACCENT.with_alpha(0.35f);
  return s;
}

guikit::Element<PresetBrowserMessage> preset_browser_view(const sigwork::PresetBrowser& browser,
                                                          std::uint8_t current) {
  // The type panel has a fixed width of 176; the presets panel takes the rest.
  return guikit::row(type_panel(browser), presets_panel(browser, current))
      .spacing(3)
      .width(Length::fill())
      .height(Length::fill())
      .align_items(Alignment::Start);
}

}  // namespace faceplate
