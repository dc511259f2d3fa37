#pragma once
// What the editor window hands the editor application when it opens: the hand-back slot
// with the shared handles, and the link to the framework (parameter gestures, host API,
// the window's size). Editor (UI) thread.

#include "quarvent/editor_shared.hpp"

#include <guikit/geometry.hpp>
#include <plugkit/gui_context.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quarvent::editor {

// Where an open window's handles return when it closes; while they are out, no second
// window can open. Locked on the UI thread only, at opening and closing.
struct HandBackSlot {
  std::mutex lock;
  std::optional<EditorShared> shared;
  std::shared_ptr<std::atomic<bool>> refresh_flag;  // null while a window holds it
};

// The slot, followed by the handles taken out of it.
struct EditorStartup {
  std::shared_ptr<HandBackSlot> slot;
  EditorShared shared;
};

// The framework side of the editor.
struct EditorLink {
  std::shared_ptr<plugkit::GuiContext> context;
  // The plug-in's record of the window's logical size, written on every host resize.
  std::shared_ptr<EditorWindowState> window_state;
  // The window layer's current logical size.
  std::function<guikit::Size()> window_size;
};

}  // namespace quarvent::editor
