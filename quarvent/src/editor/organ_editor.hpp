#pragma once
// The plug-in's editor: opens the editor application in a guikit window inside the
// host's window. While a window is open it holds the shared handles and the refresh
// flag; they return to the hand-back slot when it closes. Main (UI) thread only.

#include "editor/editor_startup.hpp"
#include "quarvent/editor_shared.hpp"

#include <plugkit/editor.hpp>

#include <atomic>
#include <memory>

namespace quarvent::editor {

class OrganEditor final : public plugkit::Editor {
 public:
  static constexpr Size k_size{EditorWindowState::k_width, EditorWindowState::k_height};

  OrganEditor(EditorShared shared, std::shared_ptr<std::atomic<bool>> refresh_flag,
              std::shared_ptr<EditorWindowState> window_state);

  Size size() const override { return k_size; }
  bool set_scale_factor(double factor) override { return factor > 0.0; }
  // Fails (null) while another window holds the shared handles, for a parent that is not
  // an X11 window, or when no window can be opened.
  std::unique_ptr<plugkit::EditorWindow> open(
      plugkit::ParentWindow parent, std::shared_ptr<plugkit::GuiContext> context) override;

 private:
  std::shared_ptr<HandBackSlot> slot_;
  std::shared_ptr<EditorWindowState> window_state_;
};

}  // namespace quarvent::editor
