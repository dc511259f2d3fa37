#include "sigwork/effects/hall_reverb.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "reverb_energy.hpp"
#include "reverb_lines.hpp"
#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"
#include "time_fx_numeric.hpp"

namespace sigwork {
namespace {

constexpr double k_tuning_rate = 44100.0;
constexpr std::array<std::uint32_t, 4> k_left_allpass_tuning{210, 159, 562, 410};
constexpr std::array<std::uint32_t, 4> k_right_allpass_tuning{233, 173, 541, 389};
constexpr float k_allpass_coefficient = 0.6f;
constexpr std::array<std::uint32_t, 8> k_line_tuning{1201, 1361, 1559, 1693,
                                                     1873, 2027, 2251, 2399};
constexpr std::array<double, 8> k_modulation_hz{0.31, 0.37, 0.43, 0.53, 0.59, 0.67, 0.71, 0.79};
// Modulation depth 0.25 ms = 1 / 4000 s; dividing keeps whole-sample depths whole.
constexpr float k_inverse_depth_s = 4000.0f;
constexpr float k_mix_scale = 0.35355338f;  // 1 / sqrt(8): keeps the mix orthonormal
constexpr float k_output_scale = 1.95f;

std::uint32_t next_prime(std::uint32_t n) {
  for (;; ++n) {
    bool prime = n >= 2;
    for (std::uint32_t d = 2; prime && d * d <= n; ++d) prime = n % d != 0;
    if (prime) return n;
  }
}

// In-place 8-point Walsh-Hadamard transform in Sylvester order:
// m_i = sum_j (-1)^popcount(i & j) o_j. Each round adds and subtracts neighbour pairs,
// sums to the first half and differences to the second, which rotates the index bits by
// one; the three rounds thus run the butterflies of span 1, 2 and 4 in that order and leave
// the result in natural order.
#if defined(__GNUC__)
// Values 0..3 in `low`, 4..7 in `high`; the same sums and differences as the scalar rounds.
void hadamard(FloatLanes& low, FloatLanes& high) noexcept {
  for (int round = 0; round < 3; ++round) {
    const FloatLanes even = __builtin_shufflevector(low, high, 0, 2, 4, 6);
    const FloatLanes odd = __builtin_shufflevector(low, high, 1, 3, 5, 7);
    low = even + odd;
    high = even - odd;
  }
}
#else
void hadamard(std::array<float, 8>& v) noexcept {
  for (int round = 0; round < 3; ++round) {
    std::array<float, 8> next{};
    for (std::size_t j = 0; j < 4; ++j) {
      next[j] = v[2 * j] + v[2 * j + 1];
      next[j + 4] = v[2 * j] - v[2 * j + 1];
    }
    v = next;
  }
}
#endif

}  // namespace

HallReverb::HallReverb(float sample_rate)
    : avx2_(cpu_has_avx2()), depth_(sample_rate / k_inverse_depth_s) {
  for (std::size_t i = 0; i < 4; ++i) {
    allpasses_[i] = ReverbAllpass(
        scaled_delay(k_left_allpass_tuning[i], sample_rate, k_tuning_rate), k_allpass_coefficient);
    allpasses_[i + 4] = ReverbAllpass(
        scaled_delay(k_right_allpass_tuning[i], sample_rate, k_tuning_rate), k_allpass_coefficient);
  }
  const auto extra = static_cast<std::size_t>(std::ceil(sample_rate / k_inverse_depth_s));
  std::array<double, k_lines> start_phases{};
  for (std::size_t k = 0; k < k_lines; ++k) {
    delays_[k] = next_prime(scaled_delay(k_line_tuning[k], sample_rate, k_tuning_rate));
    read_offset_[k] = static_cast<float>(delays_[k] - 1);
    lines_[k] = DelayLine(delays_[k] + extra + 4);
    start_phases[k] = static_cast<double>(k) * std::numbers::pi / 4.0;
  }
  oscillators_ = ReverbOscillators<k_lines>(start_phases, k_modulation_hz, sample_rate);
  allpass_run_ = k_max_run;
  // The shortest read (two samples spare for an oscillator a rounding beyond 1) reaches back
  // its whole part less one.
  network_run_ = k_max_run;
  for (const std::uint32_t delay : delays_) {
    const float shortest = static_cast<float>(delay - 1) - std::ceil(depth_) - 2.0f;
    network_run_ = std::min(network_run_, saturating_trunc<std::size_t>(shortest - 1.0f));
  }
  for (const ReverbAllpass& allpass : allpasses_) {
    longest_ = std::max(longest_, allpass.delay());
    allpass_run_ = std::min<std::size_t>(allpass_run_, allpass.delay());
  }
  for (const DelayLine& line : lines_) {
    longest_ = std::max(longest_, static_cast<std::uint32_t>(line.length()));
  }
  quiet_ = longest_ + 1;  // the lines start zeroed
}

void HallReverb::clear() noexcept {
  for (ReverbAllpass& allpass : allpasses_) allpass.clear();
  for (DelayLine& line : lines_) line.clear();
  state_ = {};
  quiet_ = longest_ + 1;
}

float HallReverb::decay_time(float size) noexcept {
  return std::pow(12.0f, size);
}

ReverbEngineGain HallReverb::update(float size, float damping, float sample_rate) noexcept {
  const float t = decay_time(size);
  pole_ = reverb_damping_pole(damping, sample_rate);
  double sum_gain = 0.0;
  double sum_blend = 0.0;
  for (std::size_t k = 0; k < k_lines; ++k) {
    feedback_[k] = std::pow(10.0f, -3.0f * static_cast<float>(delays_[k]) / (t * sample_rate));
    const float g2 = feedback_[k] * feedback_[k];
    blend_[k] = g2 * g2;
    damped_share_[k] = 1.0f - blend_[k];
    sum_gain += feedback_[k];
    sum_blend += blend_[k];
  }
  // The network's output carries only the recirculated part: sum of P / (1 - P), which is
  // the loop energy 1 / (1 - P) less the direct 1.
  const double energy = mean_loop_energy(sum_gain / 8.0, pole_, sum_blend / 8.0, sample_rate) - 1.0;
  const auto energy_root = static_cast<float>(std::sqrt(energy));
  gain_ = k_output_scale / energy_root;
  return {energy_root, gain_};
}

StereoSample HallReverb::process(float left, float right) noexcept {
  if (quiet_ > longest_ && left == 0.0f && right == 0.0f) {
    oscillators_.advance();
    return {};
  }
  // Left in lane 0, right in lane 1: each pair of allpasses runs as one vector.
  FloatLanes diffused{left, right};
  for (std::size_t i = 0; i < 4; ++i) {
    diffused = ReverbAllpass::process_pair(allpasses_[i], allpasses_[i + 4], diffused);
  }
  bool stored_any = false;
  const StereoSample out = network(0.5f * diffused[0], 0.5f * diffused[1], stored_any);
  for (const ReverbAllpass& allpass : allpasses_) {
    stored_any = stored_any || allpass.newest() != 0.0f;
  }
  count_quiet(stored_any);
  return out;
}

void HallReverb::process_run(std::span<const StereoSample> in,
                             std::span<StereoSample> out) noexcept {
  const std::size_t n = std::min({in.size(), out.size(), k_max_run});
  // The silence skip may start only once quiet_ is beyond longest_, one step later at most.
  if (n > allpass_run_ || quiet_ + n > longest_ + 1) {
    for (std::size_t j = 0; j < n; ++j) out[j] = process(in[j].left, in[j].right);
    return;
  }
  if (avx2_) {
    process_passes_avx2(in.first(n), out.first(n));
  } else {
    process_passes(in.first(n), out.first(n));
  }
}

void HallReverb::process_passes(std::span<const StereoSample> in,
                                std::span<StereoSample> out) noexcept {
  const std::size_t n = in.size();
  std::array<float, k_max_run> left;
  std::array<float, k_max_run> right;
  for (std::size_t j = 0; j < n; ++j) {
    left[j] = in[j].left;
    right[j] = in[j].right;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    allpasses_[i].process_run(std::span(left).first(n));
    allpasses_[i + 4].process_run(std::span(right).first(n));
  }
  std::array<bool, k_max_run> stored_any{};
  for (std::size_t j = 0; j < n; ++j) {
    left[j] *= 0.5f;
    right[j] *= 0.5f;
  }
  if (n <= network_run_) {
    network_run(std::span(left).first(n), std::span(right).first(n), out.first(n),
                std::span(stored_any).first(n));
  } else {
    for (std::size_t j = 0; j < n; ++j) {
      bool stored = false;
      out[j] = network(left[j], right[j], stored);
      stored_any[j] = stored;
    }
  }
  // The quiet count after the run depends only on the last sample that stored anything:
  // looking back from the end, a sounding tail stops at the first.
  for (std::size_t back = 0; back < n; ++back) {
    // What each allpass stored `back` steps before its last.
    bool stored = stored_any[n - 1 - back];
    for (const ReverbAllpass& allpass : allpasses_) {
      stored = stored || allpass.newest(static_cast<std::uint32_t>(back)) != 0.0f;
    }
    if (stored) {
      quiet_ = std::min(static_cast<std::uint32_t>(back), longest_ + 1);
      return;
    }
  }
  quiet_ = std::min(quiet_ + static_cast<std::uint32_t>(n), longest_ + 1);
}

SIGWORK_AVX2_CLONE void HallReverb::process_passes_avx2(std::span<const StereoSample> in,
                                                        std::span<StereoSample> out) noexcept {
  process_passes(in, out);
}

void HallReverb::network_run(std::span<const float> l, std::span<const float> r,
                             std::span<StereoSample> out, std::span<bool> stored_any) noexcept {
  const std::size_t n = l.size();
  std::array<std::array<float, k_max_run>, k_lines> position;
  const float depth = depth_;
  for (std::size_t j = 0; j < n; ++j) {
    oscillators_.advance();
    const LineValues& sines = oscillators_.sin();
    for (std::size_t k = 0; k < k_lines; ++k) position[k][j] = sines[k] * depth + read_offset_[k];
  }
  std::array<std::array<float, k_max_run>, k_lines> read;
  for (std::size_t k = 0; k < k_lines; ++k) {
    lines_[k].read_cubic_run(std::span(position[k]).first(n), std::span(read[k]).first(n));
  }
  // Each line's stores wait until the run's steps are done, and then go in one after another.
  std::array<std::array<float, k_max_run>, k_lines> stores;
  for (std::size_t j = 0; j < n; ++j) {
    LineValues y;
    for (std::size_t k = 0; k < k_lines; ++k) y[k] = read[k][j];
    LineValues stored;
    bool any = false;
    out[j] = damp_mix(y, l[j], r[j], stored, any);
    stored_any[j] = any;
    for (std::size_t k = 0; k < k_lines; ++k) stores[k][j] = stored[k];
  }
  for (std::size_t k = 0; k < k_lines; ++k) lines_[k].write_run(std::span(stores[k]).first(n));
}

StereoSample HallReverb::network(float l, float r, bool& stored_any) noexcept {
  // The per-line steps work on local copies, which lets the compiler keep them in vectors.
  oscillators_.advance();
  const LineValues sines = oscillators_.sin();
  const float depth = depth_;
  LineValues position{};
  for (std::size_t k = 0; k < k_lines; ++k) position[k] = sines[k] * depth + read_offset_[k];
  // Two sets of four reads, so that the interpolation runs as vectors.
  CubicReads low_reads;
  CubicReads high_reads;
  for (int k = 0; k < 4; ++k) {
    lines_[k].gather_cubic(position[k], low_reads, k);
    lines_[k + 4].gather_cubic(position[k + 4], high_reads, k);
  }
  const FloatLanes low = low_reads.interpolate();
  const FloatLanes high = high_reads.interpolate();
  LineValues stored;
  const StereoSample out =
      damp_mix({low[0], low[1], low[2], low[3], high[0], high[1], high[2], high[3]}, l, r, stored,
               stored_any);
  for (std::size_t k = 0; k < k_lines; ++k) lines_[k].write(stored[k]);
  return out;
}

StereoSample HallReverb::damp_mix(const LineValues& y, float l, float r, LineValues& stored,
                                  bool& stored_any) noexcept {
  const float pole = pole_;
  const float through = 1.0f - pole;
#if defined(__GNUC__)
  // Lines 0..3 in the low vector, 4..7 in the high one: each lane runs its line's steps.
  const auto low_of = [](const LineValues& a) { return FloatLanes{a[0], a[1], a[2], a[3]}; };
  const auto high_of = [](const LineValues& a) { return FloatLanes{a[4], a[5], a[6], a[7]}; };
  const FloatLanes y_low = low_of(y);
  const FloatLanes y_high = high_of(y);
  const FloatLanes state_low = normal_or_zero(through * y_low + pole * low_of(state_));
  const FloatLanes state_high = normal_or_zero(through * y_high + pole * high_of(state_));
  std::memcpy(state_.data(), &state_low, sizeof state_low);
  std::memcpy(state_.data() + 4, &state_high, sizeof state_high);
  FloatLanes mix_low =
      (low_of(damped_share_) * state_low + y_low * low_of(blend_)) * low_of(feedback_);
  FloatLanes mix_high =
      (high_of(damped_share_) * state_high + y_high * high_of(blend_)) * high_of(feedback_);
  hadamard(mix_low, mix_high);
  mix_low *= k_mix_scale;
  mix_high *= k_mix_scale;
  const FloatLanes stored_low = normal_or_zero(mix_low + l);
  const FloatLanes stored_high = normal_or_zero(mix_high + r);
  std::memcpy(stored.data(), &stored_low, sizeof stored_low);
  std::memcpy(stored.data() + 4, &stored_high, sizeof stored_high);
  const FloatLanes zero{};
  const MaskLanes nonzero =
      (stored_low != zero) | (state_low != zero) | (stored_high != zero) | (state_high != zero);
  const auto halves = std::bit_cast<std::array<std::uint64_t, 2>>(nonzero);
  stored_any = stored_any || (halves[0] | halves[1]) != 0;
  return {mix_low[1] * gain_, mix_low[2] * gain_};
#else
  LineValues state = state_;
  for (std::size_t k = 0; k < k_lines; ++k) {
    state[k] = normal_or_zero(through * y[k] + pole * state[k]);
  }
  state_ = state;
  std::array<float, 8> mix{};
  for (std::size_t k = 0; k < k_lines; ++k) {
    mix[k] = (damped_share_[k] * state[k] + y[k] * blend_[k]) * feedback_[k];
  }
  hadamard(mix);
  const LineValues send{l, l, l, l, r, r, r, r};
  for (std::size_t k = 0; k < k_lines; ++k) {
    mix[k] *= k_mix_scale;
    stored[k] = normal_or_zero(mix[k] + send[k]);
  }
  for (std::size_t k = 0; k < k_lines; ++k) {
    stored_any = stored_any || stored[k] != 0.0f || state[k] != 0.0f;
  }
  return {mix[1] * gain_, mix[2] * gain_};
#endif
}

}  // namespace sigwork
