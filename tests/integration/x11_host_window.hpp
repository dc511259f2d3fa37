// The host's own top-level X window that an editor embeds into, with pixel read-back from
// the X server. Test thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <X11/Xlib.h>

namespace integration {

// The RGB pixels of a window as the X server shows them, row by row.
struct WindowCapture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;

  std::uint32_t at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? rgb[y * width + x] : 0;
  }
  // Whether some pixel of the rectangle has a channel brighter than `level` (0..255).
  bool any_brighter(int x, int y, int w, int h, std::uint32_t level) const;
};

class X11HostWindow {
 public:
  // Opens the display and maps an 1800 x 1200 window; `ok()` is false without a display.
  X11HostWindow();
  // The same with the window at (x, y) on the screen, `width` x `height` pixels.
  X11HostWindow(int x, int y, unsigned width, unsigned height);
  ~X11HostWindow();
  X11HostWindow(const X11HostWindow&) = delete;
  X11HostWindow& operator=(const X11HostWindow&) = delete;

  bool ok() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  Window id() const { return window_; }

  // The first child window (the embedded editor), or 0 when there is none.
  Window child() const;
  // The RGB value at (x, y) in `w` after the server has taken every request sent so far.
  unsigned long pixel(Window w, int x, int y) const;
  // The whole window after the server has taken every request sent so far; empty while it
  // is not shown.
  WindowCapture capture(Window w) const;
  // Calls `advance` (one frame of the host's timer) until the pixel shows `expected`, since
  // the X server answers in its own time, at most about two seconds; gives the last value.
  unsigned long settled_pixel(Window w, int x, int y, unsigned long expected,
                              const std::function<void()>& advance) const;

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace integration
