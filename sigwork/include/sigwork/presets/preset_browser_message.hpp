#pragma once
// The messages that change the preset browser, as the preset bar, the browser view
// and the keyboard send them. Plain values, copied freely; editor thread.

#include <cstdint>
#include <string>
#include <variant>

namespace sigwork {

namespace browser {

struct Toggle {
  std::uint8_t preset = 255;  // the preset to remember when opening; 255 = none
};
struct Close {};
struct GoBack {};
struct Revert {};
struct Search {
  std::string text;  // the whole search text as typed
};
struct Keep {};
struct Select {
  std::uint8_t preset = 0;
};
struct Step {
  bool next = true;  // false = previous
};
struct SetType {
  std::uint8_t category = 255;  // a PresetCategory; 255 = all types
};
struct ToggleCharacter {
  std::uint8_t bit = 0;  // a CharacterTag bit 0..6
};
struct ClearFilters {};

}  // namespace browser

// The variant index is the message's number (Toggle = 0 ... ClearFilters = 10).
using PresetBrowserMessage =
    std::variant<browser::Toggle, browser::Close, browser::GoBack, browser::Revert, browser::Search,
                 browser::Keep, browser::Select, browser::Step, browser::SetType,
                 browser::ToggleCharacter, browser::ClearFilters>;

}  // namespace sigwork
