#pragma once
// Everything that reaches the editor application's update: shell messages, parameter
// gestures, page choice, copy and paste of the sound, the model buttons. Plain values;
// editor (UI) thread.

#include "editor/editor_page.hpp"

#include <faceplate/shell/shell_message.hpp>

#include <cstdint>
#include <variant>

namespace quarvent::editor {

namespace message {

struct Shell {
  faceplate::ShellMessage message;
};
struct SelectPage {
  EditorPage page = k_organ_page;
};
struct CopyPreset {};
struct PastePreset {};
struct SelectModel {
  std::uint8_t model = 0;  // OrganModel: 0 Continental, 1 Compact
};

}  // namespace message

using EditorMessage = std::variant<message::Shell, message::SelectPage, message::CopyPreset,
                                   message::PastePreset, message::SelectModel>;

inline EditorMessage wrap_shell_message(faceplate::ShellMessage m) {
  return message::Shell{std::move(m)};
}
inline EditorMessage select_page_message(EditorPage page) {
  return message::SelectPage{page};
}

}  // namespace quarvent::editor
