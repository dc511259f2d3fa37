/*
 * Orders the factory presets for display, filters them by type, character tags and search words,
 * and turns browser messages into state changes. All filter and open state lives in the
 * PresetBrowser passed in. preset_browser_update() changes it and returns the preset to load, with
 * 255 for none, and sometimes a task for the caller. Stepping and closing with Keep work on the
 * same filtered list that visible_presets() returns.
 */
#include "sigwork/presets/preset_browser.hpp"

#include "sigwork/presets/character_tag.hpp"
#include "sigwork/presets/unicode_text.hpp"

#include <algorithm>
#include <array>
#include <type_traits>

namespace sigwork {

namespace {

// Continental 0..15 and 37..42, Compact 16..36, then the later Continental 43..46
// and Compact 47..50.
std::vector<Preset> base_order() {
  // The ranges must cover each index once: 16 + 6 + 21 + 8 gives 51 entries. A preset added to the
  // table is not listed until a range here includes it.
  std::vector<Preset> order;
  order.reserve(k_preset_count);
  const auto append = [&](int first, int last) {
    for (int p = first; p <= last; ++p) order.emplace_back(static_cast<std::uint8_t>(p));
  };
  append(0, 15);
  append(37, 42);
  append(16, 36);
  append(43, 50);
  return order;
}

bool contains(const std::vector<Preset>& list, std::uint8_t preset) {
  return std::find(list.begin(), list.end(), Preset(preset)) != list.end();
}

std::uint8_t step_from(const PresetBrowser& browser, bool next, std::uint8_t current) {
  std::vector<Preset> list = visible_presets(browser);
  // When the filters hide everything, stepping goes through the full list instead of getting
  // stuck.
  if (list.empty()) list = browser.preset_list;
  if (list.empty()) return 255;  // no list at all: nothing to step to
  const auto found = std::find(list.begin(), list.end(), Preset(current));
  // A current preset that is filtered out has no position, so either direction leads to the first
  // entry.
  if (found == list.end()) return list.front().index;
  const std::size_t i = static_cast<std::size_t>(found - list.begin());
  const std::size_t count = list.size();
  // Both directions wrap. Adding the count before subtracting 1 keeps the unsigned value from
  // going below zero: with 5 entries, stepping back from 0 gives (0 + 5 - 1) % 5 = 4.
  return list[next ? (i + 1) % count : (i + count - 1) % count].index;
}

}  // namespace

std::vector<Preset> factory_preset_list() {
  const std::vector<Preset> base = base_order();
  std::vector<Preset> list;
  list.reserve(base.size());
  // One pass per category groups the presets by category value and keeps the base order inside
  // each group.
  for (std::size_t category = 0; category < k_preset_category_count; ++category) {
    for (const Preset preset : base) {
      if (to_byte(preset.category()) == category) list.push_back(preset);
    }
  }
  return list;
}

bool PresetBrowser::has_no_filter() const {
  return trim_white_space(search).empty() && type_filter == 255 && character_mask == 0;
}

bool preset_matches_search(const PresetBrowser& browser, Preset preset) {
  const std::uint16_t tags = character_tags(preset.sound());
  // Every selected tag must be present. With mask 0110 and tags 0010, the bit 0100 is left over
  // and the preset is rejected.
  if ((browser.character_mask & ~tags) != 0) return false;
  std::string haystack(fmt_preset(preset));
  haystack += ' ';
  haystack += display_name(preset.category());
  for (const std::string_view name : character_tag_names(tags)) {
    haystack += ' ';
    haystack += name;
  }
  const std::string lower_haystack = to_lower_case(haystack);
  const std::string lower_search = to_lower_case(browser.search);
  // Each word must occur somewhere in the name, category or tag names, in any order and also as
  // part of a longer word. A search without words rejects nothing.
  for (const std::string_view piece : split_white_space(lower_search)) {
    if (lower_haystack.find(piece) == std::string::npos) return false;
  }
  return true;
}

std::vector<Preset> presets_matching_search(const PresetBrowser& browser) {
  std::vector<Preset> list;
  for (const Preset preset : browser.preset_list) {
    if (preset_matches_search(browser, preset)) list.push_back(preset);
  }
  return list;
}

std::vector<Preset> visible_presets(const PresetBrowser& browser) {
  std::vector<Preset> list;
  for (const Preset preset : browser.preset_list) {
    const bool type_passes =
        browser.type_filter == 255 || browser.type_filter == to_byte(preset.category());
    if (type_passes && preset_matches_search(browser, preset)) list.push_back(preset);
  }
  return list;
}

PresetBrowserUpdate preset_browser_update(PresetBrowser& browser,
                                          const PresetBrowserMessage& message,
                                          std::uint8_t current) {
  return std::visit(
      [&](const auto& m) -> PresetBrowserUpdate {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, browser::Toggle>) {
          if (browser.open) {
            browser.open = false;
            return {};
          }
          browser.open = true;
          // Kept so that GoBack can return to the preset given when the browser was opened.
          browser.preset_at_open = m.preset;
          return {255, PresetBrowserTask::focus_search};
        } else if constexpr (std::is_same_v<M, browser::Close>) {
          browser.open = false;
          return {};
        } else if constexpr (std::is_same_v<M, browser::GoBack>) {
          // Copied before the field is reset to 255. A preset that is already current is not
          // loaded again.
          const std::uint8_t remembered = browser.preset_at_open;
          browser.open = false;
          browser.preset_at_open = 255;
          return {remembered != current ? remembered : std::uint8_t{255}};
        } else if constexpr (std::is_same_v<M, browser::Revert>) {
          return {current};
        } else if constexpr (std::is_same_v<M, browser::Search>) {
          browser.search = m.text;
          return {};
        } else if constexpr (std::is_same_v<M, browser::Keep>) {
          // Does nothing on a closed browser. Otherwise the current preset stays if the filters
          // still show it, and the first visible one replaces it if not.
          if (!browser.open) return {};
          browser.open = false;
          const std::vector<Preset> visible = visible_presets(browser);
          if (visible.empty() || contains(visible, current)) return {};
          return {visible.front().index};
        } else if constexpr (std::is_same_v<M, browser::Select>) {
          return {m.preset};
        } else if constexpr (std::is_same_v<M, browser::Step>) {
          return {step_from(browser, m.next, current)};
        } else if constexpr (std::is_same_v<M, browser::SetType>) {
          browser.type_filter = m.category;
          return {};
        } else if constexpr (std::is_same_v<M, browser::ToggleCharacter>) {
          // The shift is taken in 16 bits: a bit of 16 or more toggles nothing.
          const unsigned bit = m.bit < 16 ? (1u << m.bit) : 0u;
          // Exclusive or flips the one bit, so sending the same message twice restores the mask.
          browser.character_mask = static_cast<std::uint16_t>(browser.character_mask ^ bit);
          return {};
        } else {
          // A new message type fails to compile here until it gets its own branch.
          static_assert(std::is_same_v<M, browser::ClearFilters>);
          browser.search.clear();
          browser.character_mask = 0;
          browser.type_filter = 255;
          return {};
        }
      },
      message);
}

}  // namespace sigwork
