/*
 * Turns one window event into at most one message for the keyboard, the effects rack, the
 * modulation page or the preset browser, or into a yes or no for refresh and resize. The filters
 * keep no state and do not consult each other, so one event can pass several: a left release gives
 * both the rack's Drop and the modulation page's MouseReleased. Note keys are matched by physical
 * position, the other keys by their named meaning.
 */
#include "editor/event_filters.hpp"

#include <sigwork/presets/preset_browser_keys.hpp>

#include <array>
#include <utility>

namespace quarvent::editor {

namespace {

using guikit::PhysicalKey;

// Physical positions, named by their US-layout letter, and the characters they play.
constexpr std::array<std::pair<PhysicalKey, char32_t>, 20> k_note_keys = {{
    {PhysicalKey::KeyA, U'a'}, {PhysicalKey::KeyW, U'w'},      {PhysicalKey::KeyS, U's'},
    {PhysicalKey::KeyE, U'e'}, {PhysicalKey::KeyD, U'd'},      {PhysicalKey::KeyF, U'f'},
    {PhysicalKey::KeyT, U't'}, {PhysicalKey::KeyG, U'g'},      {PhysicalKey::KeyY, U'y'},
    {PhysicalKey::KeyH, U'h'}, {PhysicalKey::KeyU, U'u'},      {PhysicalKey::KeyJ, U'j'},
    {PhysicalKey::KeyK, U'k'}, {PhysicalKey::KeyO, U'o'},      {PhysicalKey::KeyL, U'l'},
    {PhysicalKey::KeyP, U'p'}, {PhysicalKey::Semicolon, U';'}, {PhysicalKey::Quote, U'\''},
    {PhysicalKey::KeyZ, U'z'}, {PhysicalKey::KeyX, U'x'},
}};

// Returns the table's character, not the one the layout types: on a French layout the key at the
// KeyA position types q but still gives 'a'.
std::optional<char32_t> character_at(PhysicalKey key) {
  for (const auto& [position, character] : k_note_keys) {
    if (position == key) return character;
  }
  return std::nullopt;
}

// Keys outside the four become Other instead of being dropped, so the browser's handler still
// receives them.
sigwork::BrowserKey browser_key(const guikit::Key& key) {
  switch (key.named) {
    case guikit::NamedKey::Enter:
      return sigwork::BrowserKey::Enter;
    case guikit::NamedKey::ArrowDown:
      return sigwork::BrowserKey::ArrowDown;
    case guikit::NamedKey::ArrowUp:
      return sigwork::BrowserKey::ArrowUp;
    case guikit::NamedKey::Escape:
      return sigwork::BrowserKey::Escape;
    default:
      return sigwork::BrowserKey::Other;
  }
}

}  // namespace

std::optional<faceplate::shell::ComputerKey> computer_keyboard_event_filter(
    const guikit::Event& event, guikit::EventStatus status) {
  using faceplate::shell::ComputerKey;
  switch (event.kind) {
    case guikit::EventKind::WindowUnfocused:
      // Key releases go to another window once focus is gone, so without this a held note would
      // keep sounding.
      return ComputerKey{ComputerKey::release_all, 0};
    case guikit::EventKind::KeyPressed: {
      // A repeat would press a note that is already held, and Ctrl or Alt marks a shortcut. Shift
      // is not tested, so Shift+A still plays.
      if (status == guikit::EventStatus::Captured || event.repeat || event.modifiers.ctrl() ||
          event.modifiers.alt())
        return std::nullopt;
      const std::optional<char32_t> c = character_at(event.physical_key);
      if (!c) return std::nullopt;
      return ComputerKey{ComputerKey::press, *c};
    }
    case guikit::EventKind::KeyReleased: {
      // Neither capture nor modifiers are tested here: if Ctrl goes down while A is held, the
      // release must still get through or the note hangs. A release can therefore arrive without a
      // matching press.
      const std::optional<char32_t> c = character_at(event.physical_key);
      if (!c) return std::nullopt;
      return ComputerKey{ComputerKey::release, *c};
    }
    default:
      return std::nullopt;
  }
}

bool is_refresh_event(const guikit::Event& event) {
  return event.is_refresh();
}

bool is_resize_event(const guikit::Event& event) {
  return event.kind == guikit::EventKind::WindowResized;
}

std::optional<faceplate::FxRackMessage> fx_rack_release_filter(const guikit::Event& event,
                                                               guikit::EventStatus) {
  // The filter does not know whether a drag is on, so a plain left click also ends in a Drop.
  if (event.kind != guikit::EventKind::ButtonReleased || event.button != guikit::MouseButton::Left)
    return std::nullopt;
  return faceplate::fx_rack::Drop{};
}

std::optional<faceplate::ModPageMessage> mod_page_event_filter(const guikit::Event& event) {
  namespace m = faceplate::mod_page;
  switch (event.kind) {
    case guikit::EventKind::KeyPressed:
      if (event.key.is(guikit::NamedKey::Escape)) return m::Escape{};
      return std::nullopt;
    case guikit::EventKind::CursorMoved:
      return m::CursorMoved{event.position.x, event.position.y};
    case guikit::EventKind::CursorLeft:
      // The button may come up outside the window, where no release is sure to arrive, so leaving
      // ends the drag.
      return m::CancelDrag{};
    case guikit::EventKind::ButtonReleased:
      if (event.is_left_release()) return m::MouseReleased{};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<sigwork::PresetBrowserMessage> browser_key_event_filter(const guikit::Event& event,
                                                                      guikit::EventStatus status) {
  const bool pressed = event.kind == guikit::EventKind::KeyPressed;
  if (!pressed && event.kind != guikit::EventKind::KeyReleased) return std::nullopt;
  // Capture is passed on for the handler to weigh, not decided here.
  return sigwork::preset_browser_key_handler(browser_key(event.key), pressed,
                                             status == guikit::EventStatus::Captured);
}

}  // namespace quarvent::editor
