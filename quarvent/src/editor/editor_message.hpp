#pragma once
// Everything that reaches the editor application's update: shell messages, parameter
// gestures, page choice, copy and paste of the sound, the model buttons. Plain values;
// editor (UI) thread.

#include "editor/editor_page.hpp"

#include <faceplate/fx_rack/fx_rack_message.hpp>
#include <faceplate/modulation/mod_page_message.hpp>
#include <faceplate/param_message.hpp>
#include <faceplate/shell/shell_message.hpp>

#include <cstdint>
#include <variant>

namespace quarvent::editor {

namespace message {

struct Shell {
  faceplate::ShellMessage message;
};
struct Param {
  faceplate::ParamMessage message;
};
struct SelectPage {
  EditorPage page = k_organ_page;
};
struct CopyPreset {};
struct PastePreset {};
struct SelectModel {
  std::uint8_t model = 0;  // OrganModel: 0 Continental, 1 Compact
};
struct FxRack {
  faceplate::FxRackMessage message;
};
struct ModPage {
  faceplate::ModPageMessage message;
};

}  // namespace message

// The variant index is the message's tag (Shell = 0 ... FxRack = 6, ModPage = 7).
using EditorMessage =
    std::variant<message::Shell, message::Param, message::SelectPage, message::CopyPreset,
                 message::PastePreset, message::SelectModel, message::FxRack, message::ModPage>;

inline EditorMessage wrap_shell_message(faceplate::ShellMessage m) {
  return message::Shell{std::move(m)};
}
// The browser's message inside Shell, built in place (copying whole variants through
// temporaries trips GCC 12's uninitialised-use check).
inline EditorMessage wrap_browser_message(const sigwork::PresetBrowserMessage& m) {
  EditorMessage out(std::in_place_type<message::Shell>);
  faceplate::ShellMessage& shell = std::get<message::Shell>(out).message;
  shell.emplace<faceplate::shell::Browser>();
  std::get<faceplate::shell::Browser>(shell).message = m;
  return out;
}
inline EditorMessage wrap_param_message(faceplate::ParamMessage m) {
  return message::Param{m};
}
inline EditorMessage wrap_fx_rack_message(faceplate::FxRackMessage m) {
  return message::FxRack{m};
}
inline EditorMessage wrap_mod_page_message(faceplate::ModPageMessage m) {
  return message::ModPage{m};
}
inline EditorMessage select_page_message(EditorPage page) {
  return message::SelectPage{page};
}

}  // namespace quarvent::editor
