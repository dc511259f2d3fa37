#pragma once
// The preset browser's state: its list, search text, type and character filters and
// the preset remembered at opening; the update that applies a message and names the
// preset to load, and the search. Editor (GUI) thread only.

#include "sigwork/presets/preset.hpp"
#include "sigwork/presets/preset_browser_message.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sigwork {

// The id of the browser's search field, which opening the browser focuses.
inline constexpr std::string_view k_preset_browser_search_id = "preset-browser-search";

// The presets in browser order: by category (ascending), within a category in the
// base order 0..15, 37..42, 16..36, 43..50.
std::vector<Preset> factory_preset_list();

struct PresetBrowser {
  std::vector<Preset> preset_list = factory_preset_list();  // never changed
  std::string search;                                       // exactly as typed
  std::uint16_t character_mask = 0;                         // required tags
  std::uint8_t type_filter = 255;                           // PresetCategory; 255 = all
  bool open = false;
  std::uint8_t preset_at_open = 255;  // remembered by Toggle; 255 = none

  // True when the trimmed search is empty and neither filter is set.
  bool has_no_filter() const;
};

enum class PresetBrowserTask : std::uint8_t {
  none,
  focus_search,  // give k_preset_browser_search_id the keyboard focus
};

struct PresetBrowserUpdate {
  std::uint8_t preset_to_load = 255;  // 255 = load nothing
  PresetBrowserTask task = PresetBrowserTask::none;

  bool operator==(const PresetBrowserUpdate&) const = default;
};

// Applies one message. `current` is the preset the editor regards as current (its
// pending preset while a load is under way, else the "preset" parameter).
PresetBrowserUpdate preset_browser_update(PresetBrowser& browser,
                                          const PresetBrowserMessage& message,
                                          std::uint8_t current);

// Whether a preset passes the character filter and the search text: every required tag
// present, and every white-space separated piece of the search found, ignoring case, in
// "name type tags".
bool preset_matches_search(const PresetBrowser& browser, Preset preset);

// The list entries, in order, that pass the search (the type filter ignored).
std::vector<Preset> presets_matching_search(const PresetBrowser& browser);

// The list entries, in order, that pass the type filter and the search.
std::vector<Preset> visible_presets(const PresetBrowser& browser);

}  // namespace sigwork
