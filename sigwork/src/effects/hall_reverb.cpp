#include "sigwork/effects/hall_reverb.hpp"

#include <cmath>
#include <numbers>

#include "reverb_energy.hpp"
#include "reverb_lines.hpp"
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
// m_i = sum_j (-1)^popcount(i & j) o_j.
void hadamard(std::array<float, 8>& v) noexcept {
  for (std::size_t span = 1; span < 8; span *= 2) {
    for (std::size_t i = 0; i < 8; i += 2 * span) {
      for (std::size_t j = i; j < i + span; ++j) {
        const float a = v[j];
        const float b = v[j + span];
        v[j] = a + b;
        v[j + span] = a - b;
      }
    }
  }
}

}  // namespace

HallReverb::HallReverb(float sample_rate) : depth_(sample_rate / k_inverse_depth_s) {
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
}

void HallReverb::clear() noexcept {
  for (ReverbAllpass& allpass : allpasses_) allpass.clear();
  for (DelayLine& line : lines_) line.clear();
  state_ = {};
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
  float diffused_left = left;
  float diffused_right = right;
  for (std::size_t i = 0; i < 4; ++i) {
    diffused_left = allpasses_[i].process(diffused_left);
    diffused_right = allpasses_[i + 4].process(diffused_right);
  }

  oscillators_.advance();
  LineValues position{};
  for (std::size_t k = 0; k < k_lines; ++k) {
    position[k] = oscillators_.sin()[k] * depth_ + read_offset_[k];
  }
  LineValues y{};
  for (std::size_t k = 0; k < k_lines; ++k) y[k] = lines_[k].read_cubic(position[k]);

  const float through = 1.0f - pole_;
  std::array<float, 8> mix{};
  for (std::size_t k = 0; k < k_lines; ++k) {
    state_[k] = normal_or_zero(through * y[k] + pole_ * state_[k]);
    mix[k] = (damped_share_[k] * state_[k] + y[k] * blend_[k]) * feedback_[k];
  }
  hadamard(mix);
  const float send_left = 0.5f * diffused_left;
  const float send_right = 0.5f * diffused_right;
  LineValues stored{};
  for (std::size_t k = 0; k < k_lines; ++k) {
    mix[k] *= k_mix_scale;
    stored[k] = normal_or_zero(mix[k] + (k < 4 ? send_left : send_right));
  }
  for (std::size_t k = 0; k < k_lines; ++k) lines_[k].write(stored[k]);
  return {mix[1] * gain_, mix[2] * gain_};
}

}  // namespace sigwork
