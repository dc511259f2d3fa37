#pragma once
// The organ engine: the shared tone generator and vibrato, the Continental manual, the Compact
// manual with its manual bass, the swell and the record of which model is live. Built off the
// audio thread for one sample rate; played and rendered on the audio thread without allocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include <plugkit/float_param.hpp>

#include "sigwork/dsp/smoothing.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/chain.hpp"
#include "sigwork/osc_buffer.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/params/matrix/mod_matrix_params.hpp"
#include "sigwork/params/organ_enums.hpp"
#include "sigwork/synthesis/busbar/compact_engine.hpp"
#include "sigwork/synthesis/busbar/continental_engine.hpp"
#include "sigwork/synthesis/busbar/fx_frame.hpp"
#include "sigwork/synthesis/busbar/key_contact.hpp"
#include "sigwork/synthesis/busbar/model_voicing.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "sigwork/synthesis/busbar/vibrato.hpp"

namespace sigwork {

// What one sample of the organ reads and updates outside the engine: this sample's settings
// snapshots, the effect and modulation parameters and the plug-in's modulation state.
struct OrganRenderIo {
  const ToneSettings& tone;
  const ModelVoicing& voicing;
  float swell_input;  // the expression, 0..1
  ModControllers controllers;
  float tempo;  // BPM
  FxParams& fx;
  ModMatrixParams& mod;
  PairSmoother& pedal;      // first: pedal, second: pedal latch
  ModSourceArray& sources;  // this sample's source values
  ModOffsetArray& offsets;  // this sample's summed offsets per destination
  // The change count of every effect and modulation parameter that fx.smoothed_changes does
  // not count, loaded in acquire order (see FxFrameRecord).
  std::uint32_t param_changes;
  // tone and voicing hold what they held at the previous render_organ_run call.
  bool settings_stand;
};

class OrganEngine {
 public:
  // Expression 0 lowers the swell by this much.
  static constexpr float k_swell_range_db = 40.0f;

  // sample_rate is raised to at least 8000. Allocates the tables and keyboards.
  explicit OrganEngine(float sample_rate);

  // Silences both models and the vibrato; the live model, the applied tone settings, the
  // oscillator phases, the swell and the smoothed voicing gains stay.
  void reset() noexcept;

  // Presses or lifts one key: model 0 the Continental manual (rows 0..60), any other the
  // Compact's manual (rows 0..48) or, with `bass`, its manual bass (rows 0..11). A row beyond
  // the keyboard, a press of a key that is down and a release of one that is up change nothing.
  void note_on(std::uint8_t model, bool bass, std::size_t row, float velocity,
               const KeyContactSettings& settings) noexcept;
  void note_off(std::uint8_t model, bool bass, std::size_t row,
                const KeyContactSettings& settings) noexcept;
  // Releases every key that is down on the three keyboards.
  void release_all_keys(const KeyContactSettings& settings) noexcept;

  // One sample of the organ after the swell: applies the tone settings (only what changed),
  // follows a model switch (the model left is silenced in this sample), advances vibrato and
  // oscillators, runs the live model's voicing and the swell. swell_input is the expression,
  // 0..1 (not finite: 0 dB). settings_stand says that tone and voicing hold what they held at
  // the previous call, which then skips comparing them.
  float render_organ(const ToneSettings& tone, const ModelVoicing& voicing, float swell_input,
                     bool settings_stand = false) noexcept;

  // Samples are rendered in runs of up to this many: first the organ of each sample, then the
  // whole run through the effects chain.
  static constexpr std::size_t k_max_block = FxChain::k_max_block;

  // The next `frames` samples (at most k_max_block) as a run: the organ after the swell, the
  // modulation sources and sums and the modulated effect settings of each, kept for
  // render_effects. What render_organ gives sample by sample, with the same settings for the
  // whole run; io.settings_stand speaks of its first sample.
  void render_organ_run(OrganRenderIo& io, std::size_t frames) noexcept;
  // The run's first out.size() samples (at most k_max_block, each rendered by
  // render_organ_run) through the chain in its order and the master stage, whose mono
  // mean goes to the oscilloscope; the output gain's smoother advances once per sample.
  void render_effects(FxChain& chain, plugkit::FloatParam& gain, OscBuffer& scope,
                      std::span<StereoSample> out) noexcept;

  // The model whose voices are live; empty before the first render.
  std::optional<OrganModel> model() const noexcept { return model_; }
  const ContinentalEngine& continental() const noexcept { return continental_; }
  const CompactEngine& compact() const noexcept { return compact_; }
  float swell_level() const noexcept { return swell_level_; }

 private:
  // A run this long or longer works out the manual's busbar sums four samples at a time.
  static constexpr std::size_t k_min_lane_run = 4;
  static_assert(k_max_block <= VoiceBank::k_max_run);
  static_assert(VoiceBank::k_max_run == ToneGenerator::k_max_run &&
                VoiceBank::k_generators == ToneGenerator::k_outputs);

  // A sample's start: the tone settings (unless standing), the model switch and the octave
  // range. Returns whether the model switched just now.
  bool begin_sample(const ToneSettings& settings, bool compact, bool settings_stand) noexcept;
  // The vibrato one sample on: the deviation for the oscillators.
  float next_deviation(const ToneSettings& settings) noexcept;
  // Vibrato and oscillators one sample on.
  void tick_tone(const ToneSettings& settings) noexcept;
  // The live model's sample from the tone outputs, after the swell.
  float voice_sample(const ModelVoicing& voicing,
                     std::span<const float, VoiceBank::k_generators> outputs, float swell_input,
                     bool voicing_stands) noexcept;
  // The organ sample after the swell, which moves one sample on.
  float swelled(float organ, float swell_input) noexcept;
  // The organ part of a run whose manual levels stand (begin_sample done for its first
  // sample): every tick, then the manual's sums of the whole run, then the model's samples.
  void render_organ_lanes(const ToneSettings& settings, const ModelVoicing& voicing,
                          float swell_input, bool first_stands, std::size_t frames) noexcept;
  void apply_tone_settings(const ToneSettings& settings) noexcept;
  void switch_model(OrganModel wanted) noexcept;
  // Lets the tone generator compute only what this sample reads: the live model's octaves
  // while a key of it is down or moving, none otherwise.
  void limit_tone_octaves(bool compact) noexcept;
  // The swell's gain for the expression (linear; not finite: 1), kept while the input stands.
  float swell_target(float swell_input) noexcept;

  ToneGenerator tone_;
  ContinentalEngine continental_;
  CompactEngine compact_;
  std::optional<ToneSettings> tone_cache_;  // empty until the first render
  ToneSettings tone_wanted_;                // the request behind tone_cache_, as passed
  Vibrato vibrato_;
  std::pair<std::size_t, std::size_t> compact_octaves_;  // CompactEngine::tone_octaves()
  // The octave range last set on tone_ (first, end); the generator starts with every octave.
  std::pair<std::size_t, std::size_t> tone_octaves_{0, ToneGenerator::k_max_octaves};
  float swell_level_ = 1.0f;
  float swell_coef_ = 0.0f;                                      // 5 ms
  float swell_input_ = std::numeric_limits<float>::quiet_NaN();  // NaN: no target yet
  float swell_target_ = 1.0f;
  std::optional<OrganModel> model_;
  FxFrameRecord fx_frame_;  // the last sample's effect settings
  // The run's organ samples and effect settings, by frame (fx_run_refs_ point into fx_run_
  // or at fx_standing_).
  std::array<float, k_max_block> organ_run_{};
  // A lane run's vibrato deviations, tone outputs (generator-major, as
  // VoiceBank::busbar_sums_run reads them) and the Continental manual's sums.
  std::array<float, k_max_block> deviation_run_{};
  alignas(16) std::array<float, VoiceBank::k_generators * VoiceBank::k_max_run> tone_lanes_{};
  std::array<VoiceBank::BusbarSums, k_max_block> manual_sums_run_{};
  std::array<FxSettings, k_max_block> fx_run_{};
  std::array<const FxSettings*, k_max_block> fx_run_refs_{};
  FxSettings fx_standing_;              // the last run's last settings
  std::uint32_t fx_rebuilds_seen_ = 0;  // fx_frame_.rebuilds behind the newest copy
};

}  // namespace sigwork
