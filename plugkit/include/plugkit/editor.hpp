// The seam through which a plug-in offers an editor window to the host wrappers.
// Main (UI) thread only.
#pragma once

#include "plugkit/gui_context.hpp"

#include <cstdint>
#include <memory>

namespace plugkit {

// The host's window that an editor opens inside.
struct ParentWindow {
  enum class Api { x11, win32, cocoa };
  Api api = Api::x11;
  // X11 Window id, HWND or NSView pointer.
  std::uintptr_t handle = 0;
};

// An open editor window; destroying it closes the window.
class EditorWindow {
 public:
  virtual ~EditorWindow() = default;
  // Called from the host's timer about every 15 ms: handles window events and frames.
  virtual void idle() {}
  // The host resized the window (physical pixels); false when the size is refused.
  virtual bool set_size(std::uint32_t width, std::uint32_t height) {
    (void)width, (void)height;
    return false;
  }
  // The host's UI scale changed (physical pixels per logical pixel).
  virtual void set_scale(double factor) { (void)factor; }
};

class Editor {
 public:
  struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };

  virtual ~Editor() = default;

  // Logical size of the window at scale 1.
  virtual Size size() const = 0;
  // The host's UI scale; false when the editor cannot follow it.
  virtual bool set_scale_factor(double factor) = 0;
  // Opens the window as a child of `parent`; parameter edits go through `context`. Null on failure.
  virtual std::unique_ptr<EditorWindow> open(ParentWindow parent,
                                             std::shared_ptr<GuiContext> context) = 0;
};

}  // namespace plugkit
