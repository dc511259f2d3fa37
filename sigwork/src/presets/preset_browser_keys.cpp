#include "sigwork/presets/preset_browser_keys.hpp"

namespace sigwork {

std::optional<PresetBrowserMessage> preset_browser_key_handler(BrowserKey key, bool pressed,
                                                               bool captured) {
  if (!pressed) return std::nullopt;
  switch (key) {
    case BrowserKey::Enter:
      // A focused search field captures Enter and sends Keep as its own submit.
      if (captured) return std::nullopt;
      return browser::Keep{};
    case BrowserKey::ArrowDown:
      return browser::Step{true};
    case BrowserKey::ArrowUp:
      return browser::Step{false};
    case BrowserKey::Escape:
      return browser::GoBack{};
    case BrowserKey::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace sigwork
