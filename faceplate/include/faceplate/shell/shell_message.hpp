#pragma once
// The editor shell's messages: the refresh tick, the host size sync, the preset
// browser's messages, notes from the on-screen keyboard and computer-keyboard keys.
// Plain values, copied freely; editor (UI) thread.

#include "sigwork/presets/preset_browser_message.hpp"

#include <cstdint>
#include <variant>

namespace faceplate {

namespace shell {

// Once per window frame in which the audio side set the refresh flag.
struct Tick {};
// The window's logical size changed.
struct HostSync {};
struct Browser {
  sigwork::PresetBrowserMessage message;
};
struct KeyPress {
  std::uint8_t note = 0;
};
struct KeyRelease {
  std::uint8_t note = 0;
};
struct ComputerKey {
  enum Action : std::uint32_t { press = 0, release = 1, release_all = 2 };
  std::uint32_t action = press;
  char32_t key = 0;  // lower-case character; none for release_all
};

}  // namespace shell

// The variant index is the message's number (Tick = 0 ... ComputerKey = 5).
using ShellMessage = std::variant<shell::Tick, shell::HostSync, shell::Browser, shell::KeyPress,
                                  shell::KeyRelease, shell::ComputerKey>;

inline ShellMessage key_press_message(std::uint8_t note) {
  return shell::KeyPress{note};
}
inline ShellMessage key_release_message(std::uint8_t note) {
  return shell::KeyRelease{note};
}

}  // namespace faceplate
