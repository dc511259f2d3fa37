#pragma once
// The Continental organ: one 61-key manual with four contacts per key on seven footage
// busbars, mixed by four sliders into a flute voice (RC ladder) and a reed voice (tilted
// upper band), with key-load compensation and an output high pass. Built off the audio
// thread; played and rendered on the audio thread without allocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "sigwork/synthesis/busbar/key_load.hpp"
#include "sigwork/synthesis/busbar/model_voicing.hpp"
#include "sigwork/synthesis/busbar/stage_filter.hpp"
#include "sigwork/synthesis/busbar/voice_bank.hpp"

namespace sigwork {

// The wiring of contact `stop` of key `row` (0 = lowest, MIDI row + 36 on the 8'): 16', 8'
// and 4' one feed each, stop 3 and above the four mixture feeds (+19, +24, +28, +36
// semitones above the 8'). Feeds whose note the tone generator lacks are left out.
std::vector<ContactFeed> voice_rank_table(std::int32_t row, std::size_t stop);

// The Continental manual: 61 keys, clamp(contacts_per_key, 1, 16) contacts each, 7 busbars.
VoiceBank build_voice_table(std::uint32_t tag, std::size_t contacts_per_key);

class ContinentalEngine {
 public:
  static constexpr std::size_t k_busbars = 7;         // 16', 8', 4', 2 2/3', 2', 1 3/5', 1'
  static constexpr std::uint32_t k_tag = 0x636F6E74;  // "cont"
  // Output scale of the voice mix.
  static constexpr float k_output_scale = 0.015f;

  // sample_rate is raised to at least 8000. Allocates the manual.
  explicit ContinentalEngine(float sample_rate);

  // Silences the model: every contact at rest at 0, no key down, filter states 0, key-load
  // gain 1. The smoothed registration gains keep their values.
  void silence() noexcept;

  // One organ sample from the tone generator's outputs. A sample that left every state as it
  // found it, with no key down or moving, is repeated without computing for as long as the
  // voicing stays the same.
  // voicing_stands says that `voicing` is the one of the previous render, which then need not
  // be compared. manual_sums, when given, are the manual's busbar sums of this sample worked
  // out ahead for a run (VoiceBank::busbar_sums_run, valid while no manual contact moves).
  float render(const ContinentalVoicing& voicing,
               std::span<const float, VoiceBank::k_generators> tone, bool voicing_stands = false,
               const VoiceBank::BusbarSums* manual_sums = nullptr) noexcept;

  VoiceBank& manual() noexcept { return manual_; }
  const VoiceBank& manual() const noexcept { return manual_; }
  // Whether the next render reads the tone generator's outputs.
  bool reads_tone() const noexcept { return manual_.reads_tone(); }
  float key_load() const noexcept { return key_load_gain_; }

 private:
  // The registration's gain targets, recomputed only when the voicing inputs they depend on
  // change.
  struct GainInputs {
    std::array<float, 6> slider_levels{};
    std::array<float, 4> footage_trim_db{};
    std::array<float, 4> mixture_levels{};
    // NaN until the first render, so that the first comparison fails.
    float level_curve = std::numeric_limits<float>::quiet_NaN();
    float flute_gain_db = std::numeric_limits<float>::quiet_NaN();
  };
  struct GainTargets {
    std::array<float, k_busbars> footage{};
    float flute_level = 0.0f;
    float reed_level = 0.0f;
    float flute_gain = 1.0f;
  };

  // The glides and one-pole states that render() advances (the ladder has its own test).
  using Glides = std::array<float, k_busbars + 8>;
  Glides glides() const noexcept;

  void update_gain_targets(const ContinentalVoicing& v) noexcept;
  void apply_flute_hz(float flute_hz) noexcept;
  float low_cut(float x, float cutoff_hz) noexcept;

  VoiceBank manual_;
  StageFilter flute_stage_;
  float low_cut_s1_ = 0.0f;
  float low_cut_s2_ = 0.0f;
  float low_cut_fc_;    // cached corner, NaN when unset
  float low_cut_rate_;  // cached rate, NaN when unset
  float low_cut_g_ = 0.0f;
  float low_cut_a1_ = 1.0f;  // coefficients of the cached corner
  float low_cut_a2_ = 0.0f;
  float sample_rate_ = 44100.0f;
  float dt_ = 1.0f / 44100.0f;
  float flute_hz_applied_ = 150.0f;
  float flute_gain_ = 0.0f;
  float reed_lowpass_ = 0.0f;
  float reed_coef_ = 0.0f;  // one pole at 2 kHz
  float tilt_ = 0.0f;
  float smooth_coef_ = 0.0f;  // 10 ms
  std::array<float, k_busbars> footage_gain_{};
  float flute_level_ = 0.0f;
  float reed_level_ = 0.0f;
  float key_load_gain_ = 1.0f;
  KeyLoadGain key_load_target_;
  GainInputs gain_inputs_;
  GainTargets targets_;
  bool resting_ = false;  // the last render changed no state and read no tone
  ContinentalVoicing rest_voicing_;
  float rest_output_ = 0.0f;
};

}  // namespace sigwork
