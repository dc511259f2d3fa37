/*
 * Measures time from the first redraw event to the latest one, so readings stay fixed between
 * redraws and are zero before the first.
 */
#include "faceplate/widgets/view_clock.hpp"

#include <chrono>

namespace faceplate {

void ViewClock::observe(const guikit::Event& event) noexcept {
  if (event.kind != guikit::EventKind::RedrawRequested) return;
  if (!created_) created_ = event.time;
  frame_ = event.time;
}

float ViewClock::elapsed_seconds() const noexcept {
  if (!created_) return 0.0f;
  const auto elapsed = frame_ - *created_;
  // Whole seconds and the remaining nanoseconds are converted separately, then added as floats.
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - whole);
  return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1e9f;
}

}  // namespace faceplate
