#pragma once
// The Compact organ: a 49-key manual with three contacts per key on twelve busbars (three
// footages by four key groups), voiced by six RC ladders (the flute family, with the booster's
// sharpness) and three resonant reed bands, selected by seven voice tabs or five booster tabs,
// plus the twelve-key manual bass. Built off the audio thread; played and rendered on the audio
// thread without allocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "sigwork/synthesis/busbar/key_load.hpp"
#include "sigwork/synthesis/busbar/manual_bass.hpp"
#include "sigwork/synthesis/busbar/model_voicing.hpp"
#include "sigwork/synthesis/busbar/reed_band_filter.hpp"
#include "sigwork/synthesis/busbar/stage_filter.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "sigwork/synthesis/busbar/voice_bank.hpp"

namespace sigwork {

class CompactEngine {
 public:
  static constexpr std::size_t k_busbars = 12;  // 4 x footage (16', 8', 4') + key group
  // Octave bands (footage + key group), one voicing ladder each.
  static constexpr std::size_t k_bands = StageFilterBank::k_lanes;
  static constexpr int k_lowest_note = 48;  // row 0's 8'
  // Output scale of the voice mix.
  static constexpr float k_output_scale = 0.02f;
  // DC gain of every voicing ladder, 15 / 143.
  static constexpr double k_ladder_dc_gain = 0.10489510744810104;

  // sample_rate is raised to at least 8000. Allocates both keyboards.
  explicit CompactEngine(float sample_rate);

  // Silences the model and its manual bass: no key down, contacts at rest at 0, every filter
  // state 0 (reed caches unset), key-load gain 1. Smoothed tab, reed, bass and sharpness gains
  // and the ladders' capacitors keep their values.
  void reset() noexcept;

  // One organ sample from the tone generator's outputs. A sample that left every state as it
  // found it, with no key down or moving on the manual or the bass, is repeated without
  // computing for as long as the voicing stays the same.
  // voicing_stands says that `voicing` is the one of the previous render, which then need not
  // be compared.
  float render(const CompactVoicing& voicing, std::span<const float, VoiceBank::k_generators> tone,
               bool voicing_stands = false) noexcept;

  // The tone generator's outputs of a run, output-major: output g of sample i at
  // g * VoiceBank::k_max_run + i (the layout VoiceBank::busbar_sums_run reads).
  using ToneLanes = std::span<const float, VoiceBank::k_generators * VoiceBank::k_max_run>;

  // The samples of a run while a manual key is down and no manual contact moves: out[i] is
  // what render(voicing, sample i's outputs, i > 0 || first_stands) gives, i < out.size()
  // (at most k_max_run).
  static constexpr std::size_t k_max_run = VoiceBank::k_max_run;
  void render_run(const CompactVoicing& voicing, ToneLanes tone, bool first_stands,
                  std::span<float> out) noexcept;

  VoiceBank& manual() noexcept { return manual_; }
  const VoiceBank& manual() const noexcept { return manual_; }
  ManualBass& bass() noexcept { return bass_; }
  const ManualBass& bass() const noexcept { return bass_; }
  // The tone generator octaves (first, end) that the manual and the bass read; the others
  // need not be computed while this model plays.
  std::pair<std::size_t, std::size_t> tone_octaves() const noexcept;
  // Whether the next render reads the tone generator's outputs.
  bool reads_tone() const noexcept { return manual_.reads_tone() || bass_.keys().reads_tone(); }
  // Releases every key that is down: the manual's rows ascending, then the bass's.
  void release_all(const KeyContactSettings& settings) noexcept;

  float key_load() const noexcept { return key_load_gain_; }
  float sharpness() const noexcept { return sharpness_; }

 private:
  // The dB gains of the voicing as factors, recomputed only when their inputs change.
  struct GainInputs {
    std::array<float, k_bands> filter_gain_db{};
    std::array<float, 3> reed_gain_db{};
    float flute_trim_db = 0.0f;
    // NaN until the first render, so that the first comparison fails.
    float output_gain_db = std::numeric_limits<float>::quiet_NaN();
  };
  struct Gains {
    std::array<float, k_bands> filter{};
    std::array<float, 3> reed{};
    float flute_trim = 1.0f;
    float output = 1.0f;
  };

  // A sample's inputs of the reed bands, and the bass sample.
  struct Feeds {
    std::array<float, 3> reed{};
    float bass = 0.0f;
  };

  // The glides that render() advances (filters and the bass have their own rest tests).
  using Glides = std::array<float, k_busbars + 6>;
  Glides glides() const noexcept;
  bool filters_at_rest() const noexcept;

  // The ladders, gains and targets of a voicing that moved.
  void apply_voicing(const CompactVoicing& v) noexcept;
  void update_ladders(float c_round) noexcept;
  void update_gains(const CompactVoicing& v) noexcept;
  // The busbar and sharpness targets of the voicing.
  void update_targets(const CompactVoicing& v) noexcept;
  // The first part of a sample: voicing updates (unless standing), contacts, the bass, the
  // busbar glides and the feeds, the ladders' in ladder_in.
  Feeds feed(const CompactVoicing& v, std::span<const float, VoiceBank::k_generators> tone,
             bool voicing_stands, const VoiceBank::BusbarSums* manual_sums,
             StageFilterBank::Samples& ladder_in) noexcept;
  // The flute and reed feeds of samples' busbar sums at the current busbar gains: the reed
  // inputs into feeds[i] (the bass sample is left as it is) and the ladders' into ladder_in[i],
  // i < sums.size().
  void busbar_feeds(std::span<const VoiceBank::BusbarSums> sums, std::span<Feeds> feeds,
                    std::span<StageFilterBank::Samples> ladder_in) const noexcept;
  // No contact moves, the busbar glides are settled and the bass is idle: a feed with the
  // standing voicing changes no state, and its bass sample is the bass's idle output.
  bool feeds_settled() const noexcept;
  // The manual's busbars whose sums the feeds need not read while the voicing stands (see
  // VoiceBank::set_unread_busbars): the footages that no settled gain takes.
  std::uint32_t unread_busbars() const noexcept;
  // Sample i's tone outputs that the bass reads, from a run's lanes; the others are stale.
  std::span<const float, VoiceBank::k_generators> bass_tone(ToneLanes tone, std::size_t i) noexcept;
  // The glides of the voice part: sharpness, reed gains, key load.
  void glide_voice(float key_load_target) noexcept;
  bool voice_settled(float key_load_target) const noexcept;
  // The rest of samples, after glide_voice, from their feeds and ladder outputs into out[i]
  // (i < in.size(), at most k_max_run): flute, reeds, output. Their glides stand. reeds_tuned:
  // the reed bands were tuned to this voicing's settings.
  void voice(const CompactVoicing& v, std::span<const Feeds> in,
             std::span<const StageFilterBank::Samples> ladder_out, bool reeds_tuned,
             std::span<float> out) noexcept;

  VoiceBank manual_;
  ManualBass bass_;
  StageFilterBank ladders_;  // one lane per octave band
  std::array<float, k_busbars> busbar_gains_{};
  std::array<float, k_busbars> busbar_targets_{};
  float sharp_target_ = 0.0f;
  std::array<ReedBandFilter, 3> reed_filters_{};
  float sample_rate_ = 44100.0f;
  float dt_ = 1.0f / 44100.0f;
  float c_round_seen_ = 1.0f;
  float flute_lowpass_ = 0.0f;
  float flute_lowpass_coef_ = 0.0f;  // one pole at 1.5 kHz
  std::array<float, 3> reed_gains_{};
  float smoothing_ = 0.0f;  // 10 ms
  float key_load_gain_ = 1.0f;
  KeyLoadGain key_load_target_;
  float sharpness_ = 0.0f;
  GainInputs gain_inputs_;
  Gains gains_;
  bool resting_ = false;  // the last render changed no state and read no tone
  CompactVoicing rest_voicing_;
  float rest_output_ = 0.0f;
  // render_run's manual sums, bass outputs, feeds and ladder samples.
  std::array<VoiceBank::BusbarSums, k_max_run> manual_sums_run_{};
  ToneGenerator::Outputs bass_tone_{};
  std::array<Feeds, k_max_run> feeds_run_{};
  alignas(64) std::array<StageFilterBank::Samples, k_max_run> ladder_in_run_{};
  alignas(64) std::array<StageFilterBank::Samples, k_max_run> ladder_out_run_{};
};

}  // namespace sigwork
