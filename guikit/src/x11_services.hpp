// X11 implementations of the platform services for one window: clipboard text (written
// through the window's own selection, read from other owners over a private connection)
// and the mouse cursor (XFixes hide/show, XTranslateCoordinates, XWarpPointer). UI thread.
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

// The X server takes a warp in its own time: pointer events it sent before then may still
// wait in the queue, measured from where the pointer was. A warp therefore waits for the
// server to answer and counts those events by their serials, and the window host tells the
// cursor of every pointer event it hands on, so that each knows whether it came before the
// latest warp.
class X11Cursor final : public CursorControl {
 public:
  // `scale` is the window's physical pixels per logical pixel.
  X11Cursor(Display* display, unsigned long window, float scale)
      : display_(display), window_(window), scale_(scale) {}
  // Shows the cursor again if hides are still outstanding.
  ~X11Cursor() override;
  bool hide() override;
  void show() override;
  std::optional<ScreenPoint> screen_point(Point window_point) override;
  void warp(ScreenPoint to) override;
  bool event_precedes_warp() const override { return precedes_warp_; }
  void set_scale(float scale) { scale_ = scale; }
  // The host is about to hand on the position of its window's next pointer event: a motion,
  // a button press, or a release other than the wheel's.
  void next_pointer_event();
  // Hides not yet matched by a show. The X server counts them too: the cursor shows again
  // only after as many shows as there were hides.
  int hidden_count() const { return hidden_; }

 private:
  Display* display_;
  unsigned long window_;
  float scale_;
  int hidden_ = 0;
  int queued_before_warp_ = 0;  // pointer events still to come that precede the latest warp
  bool precedes_warp_ = false;  // about the event being handled
};

}  // namespace guikit
