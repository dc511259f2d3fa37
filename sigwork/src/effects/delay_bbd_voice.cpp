#include "sigwork/effects/delay_bbd_voice.hpp"

#include <cmath>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"
#include "sigwork/dsp/one_pole.hpp"
#include "sigwork/dsp/random.hpp"
#include "time_fx_numeric.hpp"

namespace sigwork {
namespace {

constexpr float k_two_pi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

BbdVoice::BbdVoice(float sample_rate, float max_time, std::uint32_t seed)
    : line_(static_cast<std::size_t>(std::ceil(max_time * sample_rate)) + 4),
      sample_rate_(sample_rate),
      max_time_(max_time),
      dc_coef_(std::exp(-k_two_pi * 38.0f / sample_rate)),
      noise_(seed) {}

void BbdVoice::reset() noexcept {
  line_.clear();
  high_state_ = 0.0f;
  low_state_ = 0.0f;
  dc_x1_ = 0.0f;
  dc_y1_ = 0.0f;
  in_state_ = 0.0f;
  s1_ = 0.0f;
  s2_ = 0.0f;
  s3_ = 0.0f;
  bleed_phase_ = 0.0f;
}

void BbdVoice::update_coefficients(float time) noexcept {
  cached_time_ = time;
  // At host rates below about 2.2 kHz the clock's upper bound would fall under its lower
  // one; the clock then sits at 1000 Hz.
  const float clock_max = max_or_floor(0.45f * sample_rate_, 1000.0f);
  clock_ = clamp_or_low(1024.0f / time, 1000.0f, clock_max);
  const float tone = clamp_or_low(0.18f * clock_, 800.0f, 7500.0f);
  k_in_ = one_pole_coefficient(tone * 1.2f, sample_rate_);
  k_c_ = one_pole_coefficient(tone * 0.7f, sample_rate_);
  k_b_ = one_pole_coefficient(tone * 0.85f, sample_rate_);
  k_a_ = one_pole_coefficient(tone, sample_rate_);
}

float BbdVoice::process(float x, float time, float feedback, float high_coef,
                        float low_coef) noexcept {
  const float t = std::isfinite(time) ? clamp_or_low(time, 0.001f, max_time_) : 0.001f;
  if (t != cached_time_) update_coefficients(t);

  const float r = line_.read_cubic(max_or_floor(t * sample_rate_ - 1.0f, 1.0f));

  const float depth = clamp_or_low(t / 1.5f, 0.0f, 1.0f);
  const float u = (unit_from_u32(xorshift32_next(noise_)) * 2.0f - 1.0f) * 0.002f * depth;

  bleed_phase_ += clock_ / sample_rate_;
  if (bleed_phase_ >= 1.0f) bleed_phase_ -= 1.0f;
  const float bleed = 0.001f * depth * std::sin(k_two_pi * bleed_phase_);

  s1_ = normal_or_zero(s1_ + k_a_ * (r + u + bleed - s1_));
  s2_ = normal_or_zero(s2_ + k_b_ * (s1_ - s2_));

  if (!std::isfinite(dc_x1_) || !std::isfinite(dc_y1_)) {
    dc_x1_ = 0.0f;
    dc_y1_ = 0.0f;
  }
  const float y = s2_ - dc_x1_ + dc_coef_ * dc_y1_;
  dc_x1_ = s2_;
  dc_y1_ = y;

  s3_ = normal_or_zero(s3_ + k_c_ * (y - s3_));
  high_state_ = normal_or_zero(high_state_ + high_coef * (s3_ - high_state_));
  low_state_ = normal_or_zero(low_state_ + low_coef * (high_state_ - low_state_));
  in_state_ = normal_or_zero(in_state_ + k_in_ * (x - in_state_));

  const float fb = clamp_or_low(finite_or(feedback, 0.0f), -0.95f, 0.95f);
  line_.write(
      normal_or_zero(std::tanh(1.5f * (fb * (high_state_ - low_state_) + in_state_)) / 1.5f));
  return y;
}

}  // namespace sigwork
