// The clock of the animated graph views, kept in their tree state: the instant of the first
// frame the view saw (its creation) and that of the latest frame, both taken from the
// runtime's RedrawRequested events. UI thread.
#pragma once

#include <optional>

#include "guikit/event.hpp"

namespace faceplate {

class ViewClock {
 public:
  // Takes the frame instant of a RedrawRequested event; ignores every other event.
  void observe(const guikit::Event& event) noexcept;
  // Seconds from the first frame to the latest one (whole seconds plus nanoseconds / 1e9);
  // 0 before the first frame.
  float elapsed_seconds() const noexcept;

 private:
  std::optional<guikit::Instant> created_;
  guikit::Instant frame_{};
};

}  // namespace faceplate
