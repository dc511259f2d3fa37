#pragma once
// The editor shell's part of the editor state: preset browser, status line, held keys,
// note input and the preset loaded from the browser that the host has not reported
// yet. Editor (UI) thread.

#include "editor/editor_startup.hpp"
#include "quarvent/gui_note_queue.hpp"

#include <faceplate/shell/status_line.hpp>
#include <sigwork/computer_keyboard.hpp>
#include <sigwork/presets/preset_browser.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace quarvent::editor {

struct ShellState {
  sigwork::PresetBrowser browser;
  faceplate::StatusLine status;
  std::array<bool, 128> held_keys{};  // per note: sounding, as the audio side reports it
  EditorLink link;
  std::shared_ptr<GuiNoteQueue> note_queue;
  // Present only for host API 1, which neither plug-in interface reports.
  std::optional<sigwork::ComputerKeyboard> computer_keys;
  float keyboard_height = 48.0f;
  std::uint8_t pending_preset = 255;  // 255 none
  std::uint8_t pending_ticks = 0;     // read only while a preset is pending
  std::optional<std::pair<std::uint8_t, std::uint8_t>> keyboard_range{{36, 96}};
  bool continental = true;
};

}  // namespace quarvent::editor
