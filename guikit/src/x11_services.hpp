// X11 implementations of the platform services for one window: clipboard text (written
// through the window's own selection, read from other owners over a private connection)
// and the mouse cursor (XFixes hide/show, XQueryPointer, XWarpPointer). UI thread.
#pragma once

#include <functional>
#include <string>

#include "guikit/platform.hpp"

typedef struct _XDisplay Display;

namespace guikit {

class X11Clipboard final : public Clipboard {
 public:
  // `window` is the window whose selection write_owner publishes text through.
  X11Clipboard(Display* display, unsigned long window,
               std::function<bool(const std::string&)> write_owner);
  ~X11Clipboard() override;
  Result<std::string> read_text() override;
  Result<Done> write_text(const std::string& text) override;

 private:
  Display* display_;
  unsigned long window_;
  std::function<bool(const std::string&)> write_owner_;
  std::string written_;
  Display* reader_ = nullptr;
  unsigned long reader_window_ = 0;
};

class X11Cursor final : public CursorControl {
 public:
  X11Cursor(Display* display, unsigned long window) : display_(display), window_(window) {}
  // Shows the cursor again if hides are still outstanding.
  ~X11Cursor() override;
  bool hide() override;
  void show() override;
  std::optional<ScreenPoint> position() override;
  void warp(ScreenPoint to) override;
  // Hides not yet matched by a show. The X server counts them too: the cursor shows again
  // only after as many shows as there were hides.
  int hidden_count() const { return hidden_; }

 private:
  Display* display_;
  unsigned long window_;
  int hidden_ = 0;
};

}  // namespace guikit
