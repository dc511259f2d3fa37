/*
 * Turns one mono sample into a stereo reverb tail. Eight feedback combs per side run in parallel
 * on the same input, their sum goes through four allpasses in series, and the right side's delays
 * are 23 tuning samples longer so that the sides differ. The constructor fixes the delay lengths,
 * update derives from them the feedback, damping and output gain that process reads, and quiet_
 * lets process skip the work once everything stored is zero.
 */
#include "sigwork/effects/room_reverb.hpp"

#include <algorithm>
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
    combs_[i] = FixedDelay(scaled_delay(n, sample_rate, k_tuning_rate));
  }
  for (std::size_t i = 0; i < k_allpasses; ++i) {
    const std::uint32_t n = k_allpass_tuning[i % 4] + (i < 4 ? 0 : k_stereo_spread);
    allpasses_[i] = FixedDelay(scaled_delay(n, sample_rate, k_tuning_rate));
  }
  for (const FixedDelay& line : combs_) longest_ = std::max(longest_, line.delay());
  for (const FixedDelay& line : allpasses_) longest_ = std::max(longest_, line.delay());
  quiet_ = longest_ + 1;  // the lines start zeroed
}

void RoomReverb::clear() noexcept {
  for (FixedDelay& comb : combs_) comb.clear();
  state_ = {};
  for (FixedDelay& allpass : allpasses_) allpass.clear();
  quiet_ = longest_ + 1;
}

// The seconds a tail takes to fall by 60 dB: about 0.6 at size 0 and 10.7 at size 1. The size has
// to stay below about 1.07, where the logarithm reaches 0.
float RoomReverb::decay_time(float size) noexcept {
  return -4134.0f / (std::log10(0.28f * size + 0.7f) * 44100.0f);
}

ReverbEngineGain RoomReverb::update(float size, float damping, float sample_rate) noexcept {
  const float t = decay_time(size);
  pole_ = reverb_damping_pole(damping, sample_rate);
  double sum_gain = 0.0;
  double sum_blend = 0.0;
  for (std::size_t i = 0; i < k_combs; ++i) {
    // Longer combs get less feedback, so that before damping all of them reach -60 dB after the
    // same t seconds.
    feedback_[i] =
        std::pow(10.0f, -3.0f * static_cast<float>(combs_[i].delay()) / (t * sample_rate));
    const float g2 = feedback_[i] * feedback_[i];
    // Feedback 0.9 gives a blend of 0.656: that share of the loop bypasses the low pass, the other
    // 0.344 is damped.
    blend_[i] = g2 * g2;
    damped_share_[i] = 1.0f - blend_[i];
    // Only the left eight are averaged; one gain then serves both sides and keeps their balance.
    if (i < 8) {
      sum_gain += feedback_[i];
      sum_blend += blend_[i];
    }
  }
  const double energy = mean_loop_energy(sum_gain / 8.0, pole_, sum_blend / 8.0, sample_rate);
  const auto energy_root = static_cast<float>(std::sqrt(energy));
  gain_ = k_output_scale / energy_root;
  return {energy_root, gain_};
}

StereoSample RoomReverb::process(float x) noexcept {
  if (quiet_ > longest_ && x == 0.0f) return {};
  // The per-comb steps work on local copies, which lets the compiler keep them in vectors.
  CombValues y{};
  for (std::size_t i = 0; i < k_combs; ++i) y[i] = combs_[i].oldest();
  const float pole = pole_;
  const float through = 1.0f - pole;
  CombValues state = state_;
  for (std::size_t i = 0; i < k_combs; ++i) {
    state[i] = normal_or_zero(through * y[i] + pole * state[i]);
  }
  state_ = state;
  CombValues stored{};
  for (std::size_t i = 0; i < k_combs; ++i) {
    stored[i] = normal_or_zero((state[i] * damped_share_[i] + y[i] * blend_[i]) * feedback_[i] + x);
  }
  for (std::size_t i = 0; i < k_combs; ++i) combs_[i].push(stored[i]);
  std::array<float, 2> sums{};
  for (std::size_t i = 0; i < k_combs; ++i) sums[i / 8] += y[i];
  bool stored_any = false;
  for (std::size_t i = 0; i < k_combs; ++i) {
    stored_any = stored_any || stored[i] != 0.0f || state[i] != 0.0f;
  }
  for (std::size_t i = 0; i < k_allpasses; ++i) {
    FixedDelay& allpass = allpasses_[i];
    float& signal = sums[i / 4];
    const float delayed = allpass.oldest();
    const float pushed = normal_or_zero(delayed * 0.5f + signal);
    allpass.push(pushed);
    stored_any = stored_any || pushed != 0.0f;
    signal = delayed - signal;
  }
  // Counts samples in a row that stored nothing but zeros. Past longest_ every slot has been
  // overwritten, so skipping the pushes changes nothing; one nonzero value starts the count again.
  quiet_ = stored_any ? 0 : std::min(quiet_ + 1, longest_ + 1);
  return {sums[0] * gain_, sums[1] * gain_};
}

}  // namespace sigwork
