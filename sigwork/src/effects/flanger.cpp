/*
 * Mixes each channel with a copy read from its own delay line at a delay swept by an LFO, and
 * feeds that copy back into the line. For each sample, sweep moves the LFO and gives both delays,
 * the lines are read there, and voice damps the feedback, writes the lines and forms the output.
 * process does this one sample at a time. process_run sweeps the whole run first and then reads
 * the lines in bulk if the delays allow it. Phase, lines and damping state carry over between
 * calls.
 */
#include "sigwork/effects/flanger.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "phase_wrap.hpp"
#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

namespace {

constexpr float k_damp_off_hz = 20000.0f;  // at or above: no damping in the feedback
constexpr float k_line_limit = 32.0f;      // bounds any feedback runaway

// Starts at 0 and rises like a sine: 0.25 turns give 1, 0.5 give 0 and 0.75 give -1.
float triangle(float x) noexcept {
  const float f = wrap_turns(x);
  if (f < 0.25f) return 4.0f * f;
  if (f < 0.75f) return 2.0f - 4.0f * f;
  return 4.0f * f - 4.0f;
}

// Line content and output below this become exact 0: a decaying feedback tail would
// otherwise leave values near the subnormal range, which the interpolated reads turn into
// subnormal output.
constexpr float k_flush = 1e-24f;

// Also turns NaN and infinity into 0, so the damping state cannot hold on to them.
float normal_or_zero(float x) noexcept {
  return std::isnormal(x) ? x : 0.0f;
}

float line_value(float x) noexcept {
  return std::clamp(flush_below(x, k_flush), -k_line_limit, k_line_limit);
}

// Covers 30 ms plus a few samples for the neighbours of a cubic read: 1440 + 4 at 48000 Hz.
std::size_t line_length(float sample_rate) {
  const float samples = std::floor(0.03f * max_or_floor(sample_rate, 0.0f));
  return std::max<std::size_t>(saturating_trunc<std::size_t>(samples) + 4, 2);
}

}  // namespace

FlangerUnit::FlangerUnit(float sample_rate)
    : left_(line_length(sample_rate)),
      right_(line_length(sample_rate)),
      sample_rate_(sample_rate),
      avx2_(cpu_has_avx2()) {}

void FlangerUnit::reset() noexcept {
  left_.clear();
  right_.clear();
  phase_ = 0.0;
  damp_left_ = 0.0f;
  damp_right_ = 0.0f;
  // A cached rate of 0 forces a new damping coefficient at the next damped sample.
  cached_damp_ = k_damp_off_hz;
  cached_rate_ = 0.0f;
}

// Must be called exactly once per sample and in order, as each call advances the phase before
// using it.
FlangerUnit::TapDelays FlangerUnit::sweep(const FxSettings& s) noexcept {
  const float sr = sample_rate_;
  if (!(s.flanger_rate == cached_lfo_rate_)) {
    cached_lfo_rate_ = s.flanger_rate;
    increment_ = static_cast<double>(s.flanger_rate) / sr;
  }
  // A rate that is not finite halts the sweep; added to phase_, it would spoil the phase for good.
  if (std::isfinite(increment_)) {
    phase_ = wrap_turns(phase_ + increment_);
  }
  const float phase_deg = finite_or(s.flanger_phase, 0.0f);
  if (phase_deg != cached_phase_) {
    cached_phase_ = phase_deg;
    phase_offset_ = phase_deg / 360.0f;
  }
  const float p = static_cast<float>(phase_);
  const float p_right = phase_offset_ + p;

  float v_left = 0.0f;
  float v_right = 0.0f;
  if (s.flanger_shape == 1) {
    v_left = triangle(p);
    v_right = triangle(p_right);
  } else {
    constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
    v_left = std::sin(two_pi * p);
    v_right = std::sin(two_pi * wrap_turns(p_right));
  }

  const float depth_ms = finite_or(s.flanger_depth, 0.0f);
  const float delay_ms = finite_or(s.flanger_delay, 0.0f);
  if (depth_ms != cached_depth_ || delay_ms != cached_delay_) {
    cached_depth_ = depth_ms;
    cached_delay_ = delay_ms;
    swing_ = sr * depth_ms / 1000.0f;
    centre_ = sr * delay_ms / 1000.0f;
  }
  // The floor of one sample matters when the swing exceeds the centre: at 48000 Hz, 2 ms depth and
  // 1 ms delay give 96 and 48, so the lowest point would be -48.
  return {max_or_floor(v_left * swing_ + centre_, 1.0f),
          max_or_floor(v_right * swing_ + centre_, 1.0f)};
}

// Writes both lines, so this sample's taps must have been read beforehand.
StereoSample FlangerUnit::voice(StereoSample in, const FxSettings& s, StereoSample taps) noexcept {
  const float sr = sample_rate_;
  const float tap_left = taps.left;
  const float tap_right = taps.right;

  float feed_left = tap_left;
  float feed_right = tap_right;
  const float damp = s.flanger_damp;
  // A NaN setting fails this test and leaves the feedback undamped.
  if (damp < k_damp_off_hz) {
    if (!(damp == cached_damp_) || !(sr == cached_rate_)) {
      cached_damp_ = damp;
      cached_rate_ = sr;
      // The lower bound of 10 keeps the clamp's limits in order at very low sample rates. At 32000
      // Hz the top is 14400 Hz.
      const float top = std::max(0.45f * sr, 10.0f);
      // One-pole coefficient 1 - exp(-2 pi f / sr), about 0.123 for 1000 Hz at 48000 Hz.
      damp_coefficient_ =
          -std::expm1(-2.0f * std::numbers::pi_v<float> * std::clamp(damp, 10.0f, top) / sr);
    }
    damp_left_ = normal_or_zero(damp_left_ + (tap_left - damp_left_) * damp_coefficient_);
    damp_right_ = normal_or_zero(damp_right_ + (tap_right - damp_right_) * damp_coefficient_);
    feed_left = damp_left_;
    feed_right = damp_right_;
  }

  const float feedback = finite_or(s.flanger_feedback, 0.0f);
  left_.write(line_value(in.left + feed_left * feedback));
  right_.write(line_value(in.right + feed_right * feedback));

  // Clamped to 0..1 (its parameter's range) so that no setting can amplify the taps.
  const float mix = std::clamp(finite_or(s.flanger_mix, 0.0f), 0.0f, 1.0f);
  return {flush_below(in.left + (tap_left - in.left) * mix, k_flush),
          flush_below(in.right + (tap_right - in.right) * mix, k_flush)};
}

StereoSample FlangerUnit::process(StereoSample in, const FxSettings& s) noexcept {
  const TapDelays taps = sweep(s);
  return voice(in, s, {left_.read_cubic(taps.left), right_.read_cubic(taps.right)});
}

void FlangerUnit::process_run(std::span<const StereoSample> in,
                              std::span<const FxSettings* const> settings,
                              std::span<StereoSample> out) noexcept {
  const std::size_t count = std::min({in.size(), settings.size(), out.size(), k_max_run});
  if (avx2_) {
    run_avx2(in.first(count), settings.first(count), out.first(count));
  } else {
    run(in.first(count), settings.first(count), out.first(count));
  }
}

SIGWORK_AVX2_CLONE void FlangerUnit::run_avx2(std::span<const StereoSample> in,
                                              std::span<const FxSettings* const> settings,
                                              std::span<StereoSample> out) noexcept {
  run(in, settings, out);
}

// Flattened, so that each sample's steps run inline in the loops with their values in
// registers; compilers without the attribute ignore it.
[[gnu::flatten]] void FlangerUnit::run(std::span<const StereoSample> in,
                                       std::span<const FxSettings* const> settings,
                                       std::span<StereoSample> out) noexcept {
  const std::size_t count = in.size();
  // The LFO's steps first: they read nothing of the lines, so their library calls follow
  // each other.
  std::array<float, k_max_run> delay_left;
  std::array<float, k_max_run> delay_right;
  for (std::size_t i = 0; i < count; ++i) {
    const TapDelays taps = sweep(*settings[i]);
    delay_left[i] = taps.left;
    delay_right[i] = taps.right;
  }
  const auto delays_left = std::span(delay_left).first(count);
  const auto delays_right = std::span(delay_right).first(count);
  // Bulk reads happen before any of this run's writes, so they are right only if no delay reaches
  // a sample that the run itself stores. Both lines must qualify, because voice writes both.
  if (left_.run_reads_behind_writes(delays_left) && right_.run_reads_behind_writes(delays_right)) {
    static_assert(k_max_run <= DelayLine::k_max_run_reads);
    std::array<float, k_max_run> tap_left;
    std::array<float, k_max_run> tap_right;
    left_.read_cubic_run(delays_left, tap_left);
    right_.read_cubic_run(delays_right, tap_right);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = voice(in[i], *settings[i], {tap_left[i], tap_right[i]});
    }
    return;
  }
  // Here reads and writes alternate, so a short delay finds samples stored earlier in the run.
  // Calling process instead would advance the LFO a second time.
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = voice(in[i], *settings[i],
                   {left_.read_cubic(delay_left[i]), right_.read_cubic(delay_right[i])});
  }
}

}  // namespace sigwork
