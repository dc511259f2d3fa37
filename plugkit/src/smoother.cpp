/*
 * Moves a value towards a target over a fixed number of next() calls. set_target() works out the
 * step from the current value, so a new target in mid-ramp continues without a jump; a changed
 * sample rate counts from the next target on.
 */
#include "plugkit/smoother.hpp"

#include <algorithm>
#include <cmath>

namespace plugkit {

void Smoother::set_sample_rate(float sample_rate) noexcept {
  if (sample_rate > 0.0f && std::isfinite(sample_rate)) sample_rate_ = sample_rate;
}

void Smoother::reset(float value) noexcept {
  current_ = value;
  target_ = value;
  step_ = 0.0f;
  steps_left_ = 0;
}

void Smoother::set_target(float target) noexcept {
  target_ = target;
  // At 48000 Hz, 10 ms gives 480 steps.
  const int steps =
      static_cast<int>(std::lround(static_cast<double>(style_.ms) / 1000.0 * sample_rate_));
  // A ramp by a constant factor cannot reach or cross zero, so such targets are jumped to.
  const bool same_sign = (current_ > 0.0f && target > 0.0f) || (current_ < 0.0f && target < 0.0f);
  if (style_.kind == SmoothingStyle::Kind::none || steps <= 0 || !std::isfinite(current_) ||
      !std::isfinite(target) || (style_.kind == SmoothingStyle::Kind::logarithmic && !same_sign)) {
    reset(target);
    return;
  }
  steps_left_ = steps;
  if (style_.kind == SmoothingStyle::Kind::linear) {
    step_ = (target - current_) / static_cast<float>(steps);
  } else {
    // The factor per step: from 100 to 400 in two steps it is 2, giving 200, then 400.
    step_ = static_cast<float>(std::pow(static_cast<double>(target) / current_, 1.0 / steps));
  }
}

float Smoother::next() noexcept {
  if (steps_left_ <= 0) return current_;
  --steps_left_;
  if (steps_left_ == 0) {
    // The last step lands exactly on the target, discarding accumulated rounding error.
    current_ = target_;
  } else if (style_.kind == SmoothingStyle::Kind::linear) {
    current_ += step_;
  } else {
    current_ *= step_;
  }
  return current_;
}

}  // namespace plugkit
