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

BbdVoice::BbdVoice(float sample_rate, float max_time, std::uint32_t left_seed,
                   std::uint32_t right_seed)
    : sample_rate_(sample_rate),
      max_time_(max_time),
      dc_coef_(std::exp(-k_two_pi * 38.0f / sample_rate)) {
  const auto length = static_cast<std::size_t>(std::ceil(max_time * sample_rate)) + 4;
  channels_[0].line = DelayLine(length);
  channels_[0].noise = left_seed;
  channels_[1].line = DelayLine(length);
  channels_[1].noise = right_seed;
}

void BbdVoice::reset() noexcept {
  for (Channel& c : channels_) {
    c.line.clear();
    c.high_state = 0.0f;
    c.low_state = 0.0f;
    c.dc_x1 = 0.0f;
    c.dc_y1 = 0.0f;
    c.in_state = 0.0f;
    c.s1 = 0.0f;
    c.s2 = 0.0f;
    c.s3 = 0.0f;
  }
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
  depth_ = clamp_or_low(time / 1.5f, 0.0f, 1.0f);
  bleed_step_ = clock_ / sample_rate_;
  read_delay_ = max_or_floor(time * sample_rate_ - 1.0f, 1.0f);
}

StereoSample BbdVoice::process(StereoSample x, float time, float feedback, float high_coef,
                               float low_coef) noexcept {
  const float t = std::isfinite(time) ? clamp_or_low(time, 0.001f, max_time_) : 0.001f;
  if (t != cached_time_) update_coefficients(t);

  // The channels share one clock, so one bleed tone.
  bleed_phase_ += bleed_step_;
  if (bleed_phase_ >= 1.0f) bleed_phase_ -= 1.0f;
  const float bleed = 0.001f * depth_ * std::sin(k_two_pi * bleed_phase_);
  const float fb = clamp_or_low(finite_or(feedback, 0.0f), -0.95f, 0.95f);

  const float r_left = channels_[0].line.read_cubic(read_delay_);
  const float r_right = channels_[1].line.read_cubic(read_delay_);
  return {process_channel(channels_[0], x.left, r_left, bleed, fb, high_coef, low_coef),
          process_channel(channels_[1], x.right, r_right, bleed, fb, high_coef, low_coef)};
}

float BbdVoice::process_channel(Channel& c, float x, float r, float bleed, float fb,
                                float high_coef, float low_coef) noexcept {
  const float u = (unit_from_u32(xorshift32_next(c.noise)) * 2.0f - 1.0f) * 0.002f * depth_;

  c.s1 = normal_or_zero(c.s1 + k_a_ * (r + u + bleed - c.s1));
  c.s2 = normal_or_zero(c.s2 + k_b_ * (c.s1 - c.s2));

  if (!std::isfinite(c.dc_x1) || !std::isfinite(c.dc_y1)) {
    c.dc_x1 = 0.0f;
    c.dc_y1 = 0.0f;
  }
  const float y = c.s2 - c.dc_x1 + dc_coef_ * c.dc_y1;
  c.dc_x1 = c.s2;
  c.dc_y1 = y;

  c.s3 = normal_or_zero(c.s3 + k_c_ * (y - c.s3));
  c.high_state = normal_or_zero(c.high_state + high_coef * (c.s3 - c.high_state));
  c.low_state = normal_or_zero(c.low_state + low_coef * (c.high_state - c.low_state));
  c.in_state = normal_or_zero(c.in_state + k_in_ * (x - c.in_state));

  c.line.write(
      normal_or_zero(std::tanh(1.5f * (fb * (c.high_state - c.low_state) + c.in_state)) / 1.5f));
  return y;
}

}  // namespace sigwork
