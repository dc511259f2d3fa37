/*
 * Produces one pitch deviation per call, as a fraction of frequency: a sine whose phase and on/off
 * fade persist between calls. The phase step and the swing are cached and recomputed only when the
 * clamped rate or depth changes.
 */
#include "sigwork/synthesis/busbar/vibrato.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {
namespace {
constexpr float k_fade_in_seconds = 0.005f;
constexpr float k_fade_out_seconds = 0.01f;
constexpr float k_fade_snap = 1e-6f;
}  // namespace

Vibrato::Vibrato(float sample_rate) noexcept
    : sample_rate_(max_or_floor(sample_rate, 8000.0f)),
      on_coef_(-std::expm1(-1.0f / (k_fade_in_seconds * sample_rate_))),
      off_coef_(-std::expm1(-1.0f / (k_fade_out_seconds * sample_rate_))) {}

void Vibrato::reset() noexcept {
  phase_ = 0.0;
  fade_ = 0.0f;
}

float Vibrato::next_deviation(float rate_hz, float depth_cents, bool on,
                              float max_deviation) noexcept {
  const float rate = std::isfinite(rate_hz) ? std::clamp(rate_hz, 0.5f, 12.0f) : 4.5f;
  const float depth = std::isfinite(depth_cents) ? std::clamp(depth_cents, 0.0f, 100.0f) : 0.0f;

  const float target = on ? 1.0f : 0.0f;
  // An exponential approach never quite lands, so the snap below makes the fade reach exactly 0,
  // which the early return tests for.
  fade_ += (on ? on_coef_ : off_coef_) * (target - fade_);
  if (std::fabs(target - fade_) < k_fade_snap) fade_ = target;

  if (fade_ == 0.0f) {
    phase_ = 0.0;
    return 0.0f;
  }
  if (rate != step_rate_) {
    step_rate_ = rate;
    step_ = static_cast<double>(rate) / static_cast<double>(sample_rate_);
  }
  if (depth != swing_depth_) {
    swing_depth_ = depth;
    // Cents become a frequency ratio less one: 100 cents gives 2^(1/12) - 1, about 0.0595.
    swing_ = std::exp2(static_cast<double>(depth) / 1200.0) - 1.0;
  }
  phase_ += step_;
  // One subtraction is enough, as a rate of at most 12 Hz keeps the step far below 1.
  if (phase_ >= 1.0) phase_ -= 1.0;
  const float deviation = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase_) *
                                             static_cast<double>(fade_) * swing_);
  if (!std::isfinite(deviation)) return 0.0f;
  const float bound = clamp_or_low(max_deviation, 0.0f, 1.0f);
  return std::clamp(deviation, -bound, bound);
}

}  // namespace sigwork
