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

  // The tone generator's outputs of a run, output-major: output g of sample i at
  // g * VoiceBank::k_max_run + i (the layout VoiceBank::busbar_sums_run reads).
  using ToneLanes = std::span<const float, VoiceBank::k_generators * VoiceBank::k_max_run>;

  // render() of each sample of a run whose manual sums were worked out ahead
  // (VoiceBank::busbar_sums_run) from `tone`: manual_sums[i] is sample i's, out[i] receives
  // it. The voicing is the same for the whole run; first_stands is voicing_stands of its
  // first sample.
  void render_run(const ContinentalVoicing& voicing, ToneLanes tone,
                  std::span<const VoiceBank::BusbarSums> manual_sums, bool first_stands,
                  std::span<float> out) noexcept;

  VoiceBank& manual() noexcept { return manual_; }
  const VoiceBank& manual() const noexcept { return manual_; }
  // Whether the next render reads the tone generator's outputs.
  bool reads_tone() const noexcept { return manual_.reads_tone(); }
  float key_load() const noexcept { return glide_[k_key_load]; }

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
  // The smoothed gains, one glide each: the footage busbars' (0 .. k_busbars - 1), then these.
  enum Glide : std::size_t {
    k_tilt = k_busbars,
    k_flute_level,
    k_reed_level,
    k_flute_gain,
    k_key_load,
    k_glides
  };
  using GlideValues = std::array<float, k_glides>;

  // The glides and one-pole states that render() advances (the ladder has its own test).
  using Glides = std::array<float, k_glides + 3>;
  Glides glides() const noexcept;

  void update_gain_targets(const ContinentalVoicing& v) noexcept;
  // Sets one glide's target; a new value (bit for bit) starts the glides again.
  void set_target(std::size_t glide, float target) noexcept;
  // One smoothing step of every glide; once all of them reach their targets they stand until
  // a target changes, and the footage busbars at a gain of 0 are left unread.
  void advance_glides() noexcept;
  // Unread busbars are those in the mask (see VoiceBank::set_unread_busbars); the mix adds the
  // others, ascending.
  void set_unread(std::uint32_t mask) noexcept;
  // This sample's manual sums from the run's: the run's own unless it left out a busbar that
  // has been read again since (its sum is -0), then worked out from the tone outputs.
  // `fresh()` gives the sums worked out anew.
  template <typename Fresh>
  VoiceBank::BusbarSums run_sums(const VoiceBank::BusbarSums& sums, Fresh&& fresh) noexcept;
  // render()'s sample with the manual sums that `sums_of()` gives.
  template <typename Sums>
  float render_with(const ContinentalVoicing& v, bool voicing_stands, Sums&& sums_of) noexcept;
  void apply_flute_hz(float flute_hz) noexcept;
  // The mix of the footage busbars through both voices and their levels, before the low cut.
  float voices(const VoiceBank::BusbarSums& bus) noexcept;
  // Whether the low cut is on at cutoff_hz (20 Hz and up); brings its coefficients up to date.
  bool low_cut_engaged(float cutoff_hz) noexcept;
  // One sample through the engaged low cut.
  float low_cut(float x) noexcept;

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
  float reed_lowpass_ = 0.0f;
  float reed_coef_ = 0.0f;    // one pole at 2 kHz
  float smooth_coef_ = 0.0f;  // 10 ms
  // Glide values start at 0 but the key load's at 1; targets are those of no voicing yet.
  GlideValues glide_{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  GlideValues glide_target_{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
  bool glides_stand_ = false;  // every glide is at its target
  // Footage busbars the run sums leave out: their glide stands at a gain of 0.
  std::uint32_t unread_ = 0;
  // Busbars read again while a run that left them out may still be rendering.
  std::uint32_t unread_pending_ = 0;
  // The footage busbars that the mix adds (not unread), ascending.
  std::array<std::uint8_t, k_busbars> mixed_{0, 1, 2, 3, 4, 5, 6};
  std::size_t mixed_count_ = k_busbars;
  KeyLoadGain key_load_target_;
  GainInputs gain_inputs_;
  bool resting_ = false;  // the last render changed no state and read no tone
  ContinentalVoicing rest_voicing_;
  float rest_output_ = 0.0f;
};

}  // namespace sigwork
