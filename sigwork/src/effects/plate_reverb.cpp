/*
 * Feeds a mono input through four diffusers in series into two tank halves, each of which also
 * receives the other's last output scaled by the decay. The stereo output is a signed sum of taps
 * inside both halves, read before they step. update() sets the tank coefficients and output gain
 * that process() uses. A count of steps that stored only zeros lets process() skip the work once
 * every line has emptied.
 */
#include "sigwork/effects/plate_reverb.hpp"

#include <algorithm>
#include <cmath>

#include "reverb_lines.hpp"

namespace sigwork {
namespace {

// Delays and tap positions are in samples at this rate and are scaled to the running one: 672
// becomes 1084 at 48 kHz.
constexpr double k_tuning_rate = 29761.0;
constexpr std::array<std::uint32_t, 4> k_diffuser_tuning{142, 107, 379, 277};
constexpr std::array<float, 4> k_diffuser_coefficients{0.75f, 0.75f, 0.625f, 0.625f};
// The order is the one PlateTankHalf expects: modulated allpass, first delay, allpass, second
// delay.
constexpr std::array<std::uint32_t, 4> k_half_a_tuning{672, 4453, 1800, 3720};
constexpr std::array<std::uint32_t, 4> k_half_b_tuning{908, 4217, 2656, 3163};
constexpr float k_excursion_tuning = 16.0f;
constexpr double k_modulation_hz = 1.0;
constexpr float k_tap_scale = 0.6f;

struct TapTuning {
  bool half_b;
  PlateTankLine line;
  std::uint32_t n;
  float sign;
};

// Each position is shorter than the tuning of the line it reads, and both scale alike, so a tap
// stays inside its line.
constexpr std::array<TapTuning, 7> k_left_taps{{
    {true, PlateTankLine::FirstDelay, 266, 1.0f},
    {true, PlateTankLine::FirstDelay, 2974, 1.0f},
    {true, PlateTankLine::Allpass, 1913, -1.0f},
    {true, PlateTankLine::SecondDelay, 1996, 1.0f},
    {false, PlateTankLine::FirstDelay, 1990, -1.0f},
    {false, PlateTankLine::Allpass, 187, -1.0f},
    {false, PlateTankLine::SecondDelay, 1066, -1.0f},
}};
constexpr std::array<TapTuning, 7> k_right_taps{{
    {false, PlateTankLine::FirstDelay, 353, 1.0f},
    {false, PlateTankLine::FirstDelay, 3627, 1.0f},
    {false, PlateTankLine::Allpass, 1228, -1.0f},
    {false, PlateTankLine::SecondDelay, 2673, 1.0f},
    {true, PlateTankLine::FirstDelay, 2111, -1.0f},
    {true, PlateTankLine::Allpass, 335, -1.0f},
    {true, PlateTankLine::SecondDelay, 121, -1.0f},
}};

std::array<std::uint32_t, 4> scaled_delays(const std::array<std::uint32_t, 4>& tuning,
                                           float sample_rate) {
  std::array<std::uint32_t, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = scaled_delay(tuning[i], sample_rate, k_tuning_rate);
  return out;
}

float excursion_for(float sample_rate) {
  return static_cast<float>(k_excursion_tuning * sample_rate / k_tuning_rate);
}

}  // namespace

// excursion_ has to be initialised before the halves, which size their modulated lines from it.
PlateReverb::PlateReverb(float sample_rate)
    : excursion_(excursion_for(sample_rate)),
      half_a_(scaled_delays(k_half_a_tuning, sample_rate), excursion_),
      half_b_(scaled_delays(k_half_b_tuning, sample_rate), excursion_),
      oscillator_({0.0}, {k_modulation_hz}, sample_rate) {
  for (std::size_t i = 0; i < k_diffusers; ++i) {
    diffusers_[i] = ReverbAllpass(scaled_delay(k_diffuser_tuning[i], sample_rate, k_tuning_rate),
                                  k_diffuser_coefficients[i]);
  }
  for (std::size_t i = 0; i < k_taps_per_side; ++i) {
    const TapTuning& l = k_left_taps[i];
    left_taps_[i] = {l.half_b, l.line, scaled_delay(l.n, sample_rate, k_tuning_rate), l.sign};
    const TapTuning& r = k_right_taps[i];
    right_taps_[i] = {r.half_b, r.line, scaled_delay(r.n, sample_rate, k_tuning_rate), r.sign};
  }
  longest_ = std::max(half_a_.longest_line(), half_b_.longest_line());
  for (const ReverbAllpass& diffuser : diffusers_) longest_ = std::max(longest_, diffuser.delay());
  quiet_ = longest_ + 1;  // the lines start zeroed
}

// The oscillator keeps its phase; only stored signal is dropped.
void PlateReverb::clear() noexcept {
  for (ReverbAllpass& diffuser : diffusers_) diffuser.clear();
  half_a_.clear();
  half_b_.clear();
  quiet_ = longest_ + 1;
}

// Size 0 gives 0.8, size 1 gives 8.
float PlateReverb::decay_time(float size) noexcept {
  return 0.8f * std::pow(10.0f, size);
}

ReverbEngineGain PlateReverb::update(float size, float damping, float sample_rate) noexcept {
  const float t = decay_time(size);
  // A decay time of 0.8 gives g of about 0.18, and 8 gives about 0.84. The diffusion below is then
  // 0.33 and, clamped, 0.5.
  const float g = std::pow(10.0f, -0.60390586f / t);
  const float g2 = g * g;
  const float g4 = g2 * g2;
  tank_.decay = g;
  tank_.decay8 = g4 * g4;
  tank_.pole = reverb_damping_pole(damping, sample_rate);
  tank_.diffusion = std::clamp(g + 0.15f, 0.25f, 0.5f);
  const float energy_root = std::sqrt(0.354f * t + 0.82f);
  gain_ = 1.0f / energy_root;
  return {energy_root, gain_};
}

float PlateReverb::side(const std::array<Tap, k_taps_per_side>& taps) const noexcept {
  float sum = 0.0f;
  for (const Tap& tap : taps)
    sum += tap.sign * (tap.half_b ? half_b_ : half_a_).tap(tap.line, tap.delay);
  return sum;
}

StereoSample PlateReverb::process(float x) noexcept {
  // More than longest_ silent steps have pushed zeros through every line, so the output is zero.
  // The oscillator still advances, which keeps the modulation phase independent of silence.
  if (quiet_ > longest_ && x == 0.0f) {
    oscillator_.advance();
    return {};
  }
  float u = x;
  for (ReverbAllpass& diffuser : diffusers_) u = diffuser.process(u);

  const StereoSample out{k_tap_scale * side(left_taps_) * gain_,
                         k_tap_scale * side(right_taps_) * gain_};

  oscillator_.advance();

  // Both outputs are taken before either half steps; otherwise half_b_ would receive the output
  // half_a_ has just made instead of its previous one.
  const float out_a = half_a_.output();
  const float out_b = half_b_.output();
  half_a_.step(out_b * tank_.decay + u, oscillator_.sin()[0] * excursion_, tank_);
  half_b_.step(out_a * tank_.decay + u, oscillator_.cos()[0] * excursion_, tank_);
  bool stored_any = half_a_.stored_signal() || half_b_.stored_signal();
  for (const ReverbAllpass& diffuser : diffusers_) {
    stored_any = stored_any || diffuser.newest() != 0.0f;
  }
  // One nonzero stored value restarts the count, and the cap keeps it from growing without end.
  quiet_ = stored_any ? 0 : std::min(quiet_ + 1, longest_ + 1);
  return out;
}

}  // namespace sigwork
