// The window host: a Pugl window (X11 + Cairo) that runs a guikit runtime, usually as a
// child of a plug-in host's window. It converts window-system events into guikit events,
// paints frames into a back buffer where they changed, keeps logical and physical sizes apart, and
// runs the 15 ms frame timer that swaps the refresh flag and injects a window move to (0, 0) when
// the flag was set. Every call is made on the host's UI thread; the refresh flag is the only value
// shared with another thread (the audio thread sets it).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "guikit/draw_record.hpp"
#include "guikit/platform.hpp"
#include "guikit/renderer.hpp"
#include "guikit/runtime.hpp"

namespace guikit {

struct WindowConfig {
  // Native parent window (an X11 Window id); 0 opens a top-level window.
  std::uintptr_t parent = 0;
  Size logical_size{900, 580};
  float scale = 1.0f;  // physical pixels per logical pixel, > 0
  // Set by the audio thread after every block; swapped to false on each frame.
  std::shared_ptr<std::atomic<bool>> refresh_flag;
  Color background{0, 0, 0, 1};
  bool resizable = true;
  const char* title = "guikit";
};

class WindowHost {
 public:
  // Builds the runtime once the window's platform services exist.
  using RuntimeFactory =
      std::function<std::unique_ptr<RuntimeCore>(const Platform& platform, Size logical)>;

  static constexpr double k_frame_seconds = 0.015;

  // Opens and shows the window; fails with a readable error when no display can be
  // reached or the window cannot be created.
  static Result<std::unique_ptr<WindowHost>> open(const WindowConfig& config,
                                                  RuntimeFactory factory);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Handles pending window-system events and due timers without waiting, and runs one frame
  // when the frame timer has fired since the last frame, however often; plug-in hosts call
  // this from their own timer.
  void idle();
  // Handles events and timers for `seconds`, waiting for them (standalone use, tests).
  void run_for(double seconds);

  // The window's size in physical pixels; the logical size follows as physical / scale
  // and the runtime gets a resize event when it changes.
  void set_physical_size(int width, int height);
  void set_scale(float scale);
  Size logical_size() const;
  Size physical_size() const;
  float scale() const { return scale_; }

  std::uintptr_t native_window() const;
  // Frames the timer has run and refresh events it injected (diagnostics and tests).
  int frame_count() const { return frames_; }
  int refresh_count() const { return refreshes_; }
  // Frames painted into the window (those whose drawing differed from the last one) and
  // the device rectangles the last of them painted.
  int paint_count() const { return paints_; }
  const std::vector<PixelRect>& last_damage() const;
  // Hides of the mouse cursor not yet matched by a show, by widgets (a hidden-cursor drag)
  // and by the host (a Hidden interaction) together; 0 when the cursor is shown.
  int hidden_cursor_count() const;
  RuntimeCore& runtime() { return *runtime_; }
  // The window's platform services (the same ones the factory was given).
  const Platform& platform() const;

  // Draws the current view into an image of the window's physical size.
  Image snapshot();

 private:
  struct Impl;
  WindowHost();
  void handle(const void* pugl_event);
  void frame();
  void dispatch(Event event);
  void flush_key();
  void after_dispatch();
  // Paints a due frame into the back buffer and asks the window for the damaged part.
  void paint();

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<RuntimeCore> runtime_;
  float scale_ = 1.0f;
  Color background_;
  std::shared_ptr<std::atomic<bool>> refresh_flag_;
  int frames_ = 0;
  int refreshes_ = 0;
  int paints_ = 0;
};

}  // namespace guikit
