// One-value smoother of a float parameter: none, linear ramp or logarithmic (constant ratio) ramp.
// Audio thread only, except `set_sample_rate`/`reset` while processing is stopped.
#pragma once

namespace plugkit {

struct SmoothingStyle {
  enum class Kind { none, linear, logarithmic };

  static constexpr SmoothingStyle none() noexcept { return {Kind::none, 0.0f}; }
  // Reaches the target in `ms` milliseconds by a constant step.
  static constexpr SmoothingStyle linear(float ms) noexcept { return {Kind::linear, ms}; }
  // Reaches the target in `ms` milliseconds by a constant ratio; for values of one sign only
  // (a ramp through or to zero snaps instead).
  static constexpr SmoothingStyle logarithmic(float ms) noexcept { return {Kind::logarithmic, ms}; }

  Kind kind = Kind::none;
  float ms = 0.0f;
};

class Smoother {
 public:
  explicit Smoother(SmoothingStyle style = SmoothingStyle::none()) noexcept : style_(style) {}

  // Sample rate in Hz; the ramp length is recomputed at the next target change.
  void set_sample_rate(float sample_rate) noexcept;
  // Jumps to `value` and stops any ramp.
  void reset(float value) noexcept;
  // Starts a ramp from the current value towards `target`; snaps when the style is none, the
  // current value is not finite, or a logarithmic ramp would cross zero.
  void set_target(float target) noexcept;
  // Advances one sample and returns the new value.
  float next() noexcept;

  float current() const noexcept { return current_; }
  float target() const noexcept { return target_; }
  int steps_left() const noexcept { return steps_left_; }
  bool is_smoothing() const noexcept { return steps_left_ > 0; }
  SmoothingStyle style() const noexcept { return style_; }

 private:
  SmoothingStyle style_;
  float sample_rate_ = 44100.0f;
  float current_ = 0.0f;
  float target_ = 0.0f;
  // Per-sample increment (linear) or factor (logarithmic).
  float step_ = 0.0f;
  int steps_left_ = 0;
};

}  // namespace plugkit
