#include "sigwork/effects/room_reverb.hpp"

#include <cmath>

#include "reverb_energy.hpp"
#include "reverb_lines.hpp"
#include "time_fx_numeric.hpp"

namespace sigwork {
namespace {

constexpr double k_tuning_rate = 44100.0;
// Left side; the right side adds 23 samples.
constexpr std::array<std::uint32_t, 8> k_comb_tuning{1116, 1188, 1277, 1356,
                                                     1422, 1491, 1557, 1617};
constexpr std::array<std::uint32_t, 4> k_allpass_tuning{556, 441, 341, 225};
constexpr std::uint32_t k_stereo_spread = 23;
constexpr float k_output_scale = 0.0637f;

}  // namespace

RoomReverb::RoomReverb(float sample_rate) {
  for (std::size_t i = 0; i < k_combs; ++i) {
    const std::uint32_t n = k_comb_tuning[i % 8] + (i < 8 ? 0 : k_stereo_spread);
    combs_[i].line = FixedDelay(scaled_delay(n, sample_rate, k_tuning_rate));
  }
  for (std::size_t i = 0; i < k_allpasses; ++i) {
    const std::uint32_t n = k_allpass_tuning[i % 4] + (i < 4 ? 0 : k_stereo_spread);
    allpasses_[i] = FixedDelay(scaled_delay(n, sample_rate, k_tuning_rate));
  }
}

void RoomReverb::clear() noexcept {
  for (Comb& comb : combs_) {
    comb.line.clear();
    comb.state = 0.0f;
  }
  for (FixedDelay& allpass : allpasses_) allpass.clear();
}

float RoomReverb::decay_time(float size) noexcept {
  return -4134.0f / (std::log10(0.28f * size + 0.7f) * 44100.0f);
}

ReverbEngineGain RoomReverb::update(float size, float damping, float sample_rate) noexcept {
  const float t = decay_time(size);
  pole_ = reverb_damping_pole(damping, sample_rate);
  double sum_gain = 0.0;
  double sum_blend = 0.0;
  for (std::size_t i = 0; i < k_combs; ++i) {
    Comb& comb = combs_[i];
    comb.feedback =
        std::pow(10.0f, -3.0f * static_cast<float>(comb.line.delay()) / (t * sample_rate));
    const float g2 = comb.feedback * comb.feedback;
    comb.blend = g2 * g2;
    if (i < 8) {
      sum_gain += comb.feedback;
      sum_blend += comb.blend;
    }
  }
  const double energy = mean_loop_energy(sum_gain / 8.0, pole_, sum_blend / 8.0, sample_rate);
  const auto energy_root = static_cast<float>(std::sqrt(energy));
  gain_ = k_output_scale / energy_root;
  return {energy_root, gain_};
}

StereoSample RoomReverb::process(float x) noexcept {
  std::array<float, 2> sums{};
  for (std::size_t i = 0; i < k_combs; ++i) {
    Comb& comb = combs_[i];
    const float y = comb.line.oldest();
    comb.state = normal_or_zero((1.0f - pole_) * y + pole_ * comb.state);
    comb.line.push(
        normal_or_zero((comb.state * (1.0f - comb.blend) + y * comb.blend) * comb.feedback + x));
    sums[i / 8] += y;
  }
  for (std::size_t i = 0; i < k_allpasses; ++i) {
    FixedDelay& allpass = allpasses_[i];
    float& signal = sums[i / 4];
    const float y = allpass.oldest();
    allpass.push(normal_or_zero(y * 0.5f + signal));
    signal = y - signal;
  }
  return {sums[0] * gain_, sums[1] * gain_};
}

}  // namespace sigwork
