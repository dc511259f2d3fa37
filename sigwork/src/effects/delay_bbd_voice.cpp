#include "sigwork/effects/delay_bbd_voice.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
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
  lines_ = {DelayLine(length), DelayLine(length)};
  noise_ = {left_seed, right_seed};
}

void BbdVoice::reset() noexcept {
  for (DelayLine& line : lines_) line.clear();
  state_ = {};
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

void BbdVoice::take_time(float time) noexcept {
  const float t = std::isfinite(time) ? clamp_or_low(time, 0.001f, max_time_) : 0.001f;
  if (t != cached_time_) update_coefficients(t);
}

float BbdVoice::next_bleed() noexcept {
  // The channels share one clock, so one bleed tone.
  bleed_phase_ += bleed_step_;
  if (bleed_phase_ >= 1.0f) bleed_phase_ -= 1.0f;
  return 0.001f * depth_ * std::sin(k_two_pi * bleed_phase_);
}

FloatLanes BbdVoice::read_lines(float delay) const noexcept {
  // Both reads interpolated as one vector; lanes 2 and 3 read 0.
  CubicReads reads;
  lines_[0].gather_cubic(delay, reads, 0);
  lines_[1].gather_cubic(delay, reads, 1);
  return reads.interpolate();
}

FloatLanes BbdVoice::line_input(FloatLanes r, float bleed) noexcept {
  const FloatLanes draw{unit_from_u32(xorshift32_next(noise_[0])),
                        unit_from_u32(xorshift32_next(noise_[1]))};
  const FloatLanes u = (draw * 2.0f - 1.0f) * 0.002f * depth_;
  return r + u + bleed;
}

FloatLanes BbdVoice::saturator_drive(const Channels& c, float feedback) noexcept {
  return 1.5f * (feedback * (c.high_state - c.low_state) + c.in_state);
}

FloatLanes BbdVoice::saturate(FloatLanes drive) noexcept {
  // Both library calls back to back.
  return FloatLanes{std::tanh(drive[0]), std::tanh(drive[1])};
}

void BbdVoice::store(FloatLanes saturated) noexcept {
  const FloatLanes stored = normal_or_zero(saturated / 1.5f);
  lines_[0].write(stored[0]);
  lines_[1].write(stored[1]);
}

StereoSample BbdVoice::process(StereoSample x, float time, float feedback, float high_coef,
                               float low_coef) noexcept {
  take_time(time);
  const float bleed = next_bleed();
  const float fb = clamp_or_low(finite_or(feedback, 0.0f), -0.95f, 0.95f);
  const FloatLanes input = line_input(read_lines(read_delay_), bleed);
  const FloatLanes y =
      filter_channels(state_, FloatLanes{x.left, x.right}, input, high_coef, low_coef);
  store(saturate(saturator_drive(state_, fb)));
  return {y[0], y[1]};
}

[[gnu::flatten]] void BbdVoice::process_run(std::span<const StereoSample> x, float time,
                                            float feedback, float high_coef, float low_coef,
                                            std::span<StereoSample> out) noexcept {
  const std::size_t count = std::min({x.size(), out.size(), k_max_run});
  take_time(time);
  // Sample n reads at read_delay_ after n writes, which is read_delay_ - n (exact) from the
  // start: the newest of its taps written before the run when read_delay_ >= count, so the
  // lines' run reads give every read of the run. Within length - 4 the read is not clamped.
  const auto run = static_cast<float>(count);
  if (!(read_delay_ >= run) || !(read_delay_ <= static_cast<float>(lines_[0].length() - 4))) {
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = process(x[i], time, feedback, high_coef, low_coef);
    }
    return;
  }
  const float fb = clamp_or_low(finite_or(feedback, 0.0f), -0.95f, 0.95f);
  static_assert(k_max_run <= DelayLine::k_max_run_reads);
  std::array<float, k_max_run> delays;
  std::fill(delays.begin(), delays.end(), read_delay_);
  std::array<std::array<float, k_max_run>, 2> reads;
  for (std::size_t ch = 0; ch < 2; ++ch) {
    lines_[ch].read_cubic_run(std::span(delays).first(count), std::span(reads[ch]).first(count));
  }
  std::array<FloatLanes, k_max_run> inputs;
  for (std::size_t i = 0; i < count; ++i) {
    inputs[i] = line_input(FloatLanes{reads[0][i], reads[1][i]}, next_bleed());
  }
  // The filters' state in a local through the run: it stays in registers.
  Channels c = state_;
  std::array<FloatLanes, k_max_run> y;
  std::array<FloatLanes, k_max_run> drive;
  for (std::size_t i = 0; i < count; ++i) {
    y[i] = filter_channels(c, FloatLanes{x[i].left, x[i].right}, inputs[i], high_coef, low_coef);
    drive[i] = saturator_drive(c, fb);
  }
  state_ = c;
  for (std::size_t i = 0; i < count; ++i) out[i] = {y[i][0], y[i][1]};
  // The library calls of the run back to back, then the writes.
  for (std::size_t i = 0; i < count; ++i) drive[i] = saturate(drive[i]);
  for (std::size_t i = 0; i < count; ++i) store(drive[i]);
}

FloatLanes BbdVoice::filter_channels(Channels& c, FloatLanes x, FloatLanes input, float high_coef,
                                     float low_coef) const noexcept {
  c.s1 = normal_or_zero(c.s1 + k_a_ * (input - c.s1));
  c.s2 = normal_or_zero(c.s2 + k_b_ * (c.s1 - c.s2));

  // A channel whose DC state went non-finite starts that state afresh.
  constexpr float largest = std::numeric_limits<float>::max();
  const MaskLanes finite = (magnitude(c.dc_x1) <= largest) & (magnitude(c.dc_y1) <= largest);
  c.dc_x1 = keep_or_zero(c.dc_x1, finite);
  c.dc_y1 = keep_or_zero(c.dc_y1, finite);
  const FloatLanes y = c.s2 - c.dc_x1 + dc_coef_ * c.dc_y1;
  c.dc_x1 = c.s2;
  c.dc_y1 = y;

  c.s3 = normal_or_zero(c.s3 + k_c_ * (y - c.s3));
  c.high_state = normal_or_zero(c.high_state + high_coef * (c.s3 - c.high_state));
  c.low_state = normal_or_zero(low_cut_state_step(c.low_state, c.high_state, low_coef));
  c.in_state = normal_or_zero(c.in_state + k_in_ * (x - c.in_state));
  return y;
}

}  // namespace sigwork
