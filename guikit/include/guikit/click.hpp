// The click tracker: tells single, double and triple presses apart. UI thread.
// A press is a repeat of the previous one when it uses the same button, lies less than
// 6 logical pixels away and comes at most 300 ms later.
#pragma once

#include <cstdint>
#include <optional>

#include "guikit/event.hpp"

namespace guikit {

class Click {
 public:
  enum class Kind : std::uint8_t { Single, Double, Triple };

  static constexpr float k_max_distance = 6.0f;
  static constexpr auto k_max_interval = std::chrono::milliseconds(300);

  // The click of a press at `position`, given the previous click (if any).
  // Single -> Double -> Triple -> Double again while the presses keep repeating.
  static Click make(Point position, MouseButton button, Instant time,
                    const std::optional<Click>& previous);

  Kind kind() const { return kind_; }
  Point position() const { return position_; }
  MouseButton button() const { return button_; }
  Instant time() const { return time_; }

 private:
  Click(Point p, MouseButton b, Instant t, Kind k) : position_(p), button_(b), time_(t), kind_(k) {}
  Point position_;
  MouseButton button_;
  Instant time_;
  Kind kind_;
};

}  // namespace guikit
