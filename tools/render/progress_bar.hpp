#pragma once
// The render's progress, redrawn on one line of standard error when it is a terminal. The line
// is ended when the bar goes, on success or failure, so that no message starts inside it; an
// interrupt ends it too. Main thread.

#include <cstdint>

namespace render {

class ProgressBar {
 public:
  // Draws nothing unless `shown`.
  explicit ProgressBar(bool shown) : shown_(shown) {}
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() { end_line(); }

  // Redraws the bar at `done` of `total` frames.
  void show(std::uint64_t done, std::uint64_t total);
  // Ends the bar's line, when one is open.
  void end_line();

 private:
  bool shown_ = false;
  bool line_open_ = false;
};

}  // namespace render
