#pragma once
// The Compact's twelve-key manual bass: one contact per key on one busbar, a 600 Hz one-pole
// low pass and the P / Mf / F level. Built off the audio thread; played and rendered on the
// audio thread without allocation.

#include <array>
#include <limits>
#include <span>

#include "sigwork/synthesis/busbar/model_voicing.hpp"
#include "sigwork/synthesis/busbar/voice_bank.hpp"

namespace sigwork {

class ManualBass {
 public:
  static constexpr std::size_t k_keys = 12;
  static constexpr int k_lowest_note = 36;  // row 0

  ManualBass();

  // No key down, every contact at rest at 0, the low pass state 0; the level keeps its value.
  void silence() noexcept;

  // One bass sample (after the level) from the tone generator's outputs; dt and smoothing are
  // the Compact engine's time step and 10 ms coefficient.
  float render(const CompactVoicing& voicing, std::span<const float, VoiceBank::k_generators> tone,
               float dt, float smoothing, float sample_rate) noexcept;

  VoiceBank& keys() noexcept { return bank_; }
  const VoiceBank& keys() const noexcept { return bank_; }
  float gain() const noexcept { return gain_; }
  // No key down or moving and the low pass state 0: the next render gives silence.
  bool at_rest() const noexcept { return !bank_.reads_tone() && lowpass_ == 0.0f; }
  // At rest with the low pass at +0 and the level settled: a render with the voicing of the
  // last one changes no state and gives idle_output().
  bool idle() const noexcept;
  float idle_output() const noexcept { return gain_ * lowpass_; }

 private:
  VoiceBank bank_;
  float gain_ = 1.0f;
  float lowpass_ = 0.0f;
  // The level's dB and the low pass corner and rate last turned into a gain and a coefficient;
  // NaN until the first render.
  float gain_db_seen_ = std::numeric_limits<float>::quiet_NaN();
  float gain_target_ = 1.0f;
  float corner_seen_ = std::numeric_limits<float>::quiet_NaN();
  float rate_seen_ = std::numeric_limits<float>::quiet_NaN();
  float lowpass_coef_ = 0.0f;
};

}  // namespace sigwork
