/*
 * Plays two organ models from one shared tone generator and vibrato, then sends the result through
 * the swell, the effect chain and the master output. A block first goes through
 * render_organ_run(), which brings the tone settings, the model and the octave range up to date,
 * fills organ_run_ and gathers the effect settings; render_effects() then reads what it left.
 * Depending on the manual's contacts, the organ is worked out stage by stage over the whole run or
 * sample by sample. Tone settings, octave range and swell target are cached, so standing values
 * cost little.
 */
#include "sigwork/synthesis/busbar/organ_engine.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <utility>
#include <variant>

#include "sigwork/dsp/numeric.hpp"
#include "sigwork/effects/master_output.hpp"

namespace sigwork {
namespace {

constexpr float k_swell_time = 0.005f;

}  // namespace

// The tone generator and the vibrato get a rate of at least 8000 Hz, while the models take the
// rate as given. compact_octaves_ is read from compact_, which therefore has to be constructed
// before it.
OrganEngine::OrganEngine(float sample_rate)
    : tone_(max_or_floor(sample_rate, 8000.0f), k_organ_tone_config, k_organ_tone_seed),
      continental_(sample_rate),
      compact_(sample_rate),
      vibrato_(max_or_floor(sample_rate, 8000.0f)),
      compact_octaves_(compact_.tone_octaves()) {
  // At 48000 Hz the 5 ms time constant spans 240 samples, so the coefficient is about 0.00416.
  swell_coef_ = -std::expm1(-1.0f / (k_swell_time * max_or_floor(sample_rate, 8000.0f)));
}

// The oscillators, the tone cache and the swell level carry on unchanged.
void OrganEngine::reset() noexcept {
  continental_.silence();
  compact_.reset();
  vibrato_.reset();
}

void OrganEngine::note_on(std::uint8_t model, bool bass, std::size_t row, float velocity,
                          const KeyContactSettings& settings) noexcept {
  // Model 0 ignores the bass flag. A note_off() needs the model, flag and row of its note_on() to
  // reach the same key.
  if (model == 0) {
    continental_.manual().press_key(row, velocity, settings);
  } else if (bass) {
    compact_.bass().keys().press_key(row, velocity, settings);
  } else {
    compact_.manual().press_key(row, velocity, settings);
  }
}

void OrganEngine::note_off(std::uint8_t model, bool bass, std::size_t row,
                           const KeyContactSettings& settings) noexcept {
  if (model == 0) {
    continental_.manual().release_key(row, settings);
  } else if (bass) {
    compact_.bass().keys().release_key(row, settings);
  } else {
    compact_.manual().release_key(row, settings);
  }
}

// Releases keys in both models, whichever one is sounding.
void OrganEngine::release_all_keys(const KeyContactSettings& settings) noexcept {
  continental_.manual().release_all_keys(settings);
  compact_.release_all(settings);
}

void OrganEngine::apply_tone_settings(const ToneSettings& wanted) noexcept {
  // The same request as last time (NaNs never compare equal) would change nothing.
  if (tone_cache_ && wanted == tone_wanted_) return;
  tone_wanted_ = wanted;
  ToneSettings s = wanted;
  for (float& cents : s.note_detune) cents = finite_or(cents, 0.0f);
  s.octave_tone = finite_or(s.octave_tone, 0.0f);
  // A NaN detune fails the first comparison on each call, but once replaced by 0 it can match the
  // cache here, and the generator is left alone.
  if (tone_cache_ && *tone_cache_ == s) return;

  const bool first = !tone_cache_;
  // Without a cache every group is pushed to the generator; afterwards a group is pushed when one
  // of its own values differs.
  if (first || s.reference_hz != tone_cache_->reference_hz)
    tone_.set_reference_pitch(s.reference_hz);
  if (first || s.pulse != tone_cache_->pulse || s.pulse_spread != tone_cache_->pulse_spread) {
    tone_.update_pulse_thresholds(s.pulse, s.pulse_spread);
  }
  if (first || s.octave_tone != tone_cache_->octave_tone) {
    tone_.update_tracking_coefficients(s.octave_tone);
  }
  if (first || s.note_detune != tone_cache_->note_detune) {
    tone_.set_note_detune(s.note_detune);
  }
  tone_cache_ = s;
}

void OrganEngine::switch_model(OrganModel wanted) noexcept {
  // The model being left is cleared, so that coming back to it does not resume its old sound. On
  // the first call there is none to leave.
  if (model_ && *model_ != wanted) {
    if (*model_ == OrganModel::Continental) {
      continental_.silence();
    } else {
      compact_.reset();
    }
  }
  model_ = wanted;
}

void OrganEngine::limit_tone_octaves(bool compact) noexcept {
  // The Continental reads every octave; the Compact fewer.
  const bool reads = compact ? compact_.reads_tone() : continental_.reads_tone();
  // An empty range is requested while the chosen model reads no tone. This looks at the model's
  // present contacts, so it has to follow switch_model(), which may just have cleared the other
  // one.
  const std::pair<std::size_t, std::size_t> wanted =
      !reads    ? std::pair<std::size_t, std::size_t>{0, 0}
      : compact ? compact_octaves_
                : std::pair<std::size_t, std::size_t>{0, ToneGenerator::k_max_octaves};
  if (wanted == tone_octaves_) return;
  tone_.set_octave_range(wanted.first, wanted.second);
  tone_octaves_ = wanted;
}

bool OrganEngine::begin_sample(const ToneSettings& settings, bool compact,
                               bool settings_stand) noexcept {
  // Standing settings were applied at the previous call.
  if (!settings_stand || !tone_cache_) apply_tone_settings(settings);
  const OrganModel wanted = compact ? OrganModel::Compact : OrganModel::Continental;
  // Must be read before switch_model() stores the new model. An empty model_ also differs from the
  // wanted one, so the very first sample counts as switched and its voicing is not taken as
  // standing.
  const bool switched = model_ != wanted;
  switch_model(wanted);
  limit_tone_octaves(compact);
  return switched;
}

// Both render paths call this once per sample, in sample order, so that the vibrato runs at the
// same speed in either.
float OrganEngine::next_deviation(const ToneSettings& settings) noexcept {
  return vibrato_.next_deviation(settings.vib_rate_hz, settings.vib_depth_cents, settings.vib_on,
                                 tone_.max_deviation());
}

void OrganEngine::tick_tone(const ToneSettings& settings) noexcept {
  tone_.tick(next_deviation(settings));
}

float OrganEngine::voice_sample(const ModelVoicing& voicing,
                                std::span<const float, VoiceBank::k_generators> outputs,
                                float swell_input, bool voicing_stands) noexcept {
  const float organ =
      std::holds_alternative<CompactVoicing>(voicing)
          ? compact_.render(std::get<CompactVoicing>(voicing), outputs, voicing_stands)
          : continental_.render(std::get<ContinentalVoicing>(voicing), outputs, voicing_stands);
  return swelled(organ, swell_input);
}

// One smoothing step per sample. The level is shared by both models, so a model switch does not
// make the swell jump.
float OrganEngine::swelled(float organ, float swell_input) noexcept {
  swell_level_ += (swell_target(swell_input) - swell_level_) * swell_coef_;
  return organ * swell_level_;
}

float OrganEngine::render_organ(const ToneSettings& settings, const ModelVoicing& voicing,
                                float swell_input, bool settings_stand) noexcept {
  const bool compact = std::holds_alternative<CompactVoicing>(voicing);
  const bool switched = begin_sample(settings, compact, settings_stand);
  tick_tone(settings);
  // The previous call rendered the same model unless the model switched just now.
  return voice_sample(voicing, tone_.outputs(), swell_input, settings_stand && !switched);
}

// Expects begin_sample() to have run for this block, frames to be at most k_max_block, and the
// manual to have a key down with no contact moving. first_stands speaks for the first sample
// alone.
void OrganEngine::render_organ_lanes(const ToneSettings& settings, const ModelVoicing& voicing,
                                     float swell_input, bool first_stands,
                                     std::size_t frames) noexcept {
  const bool compact = std::holds_alternative<CompactVoicing>(voicing);
  const VoiceBank& manual = compact ? compact_.manual() : continental_.manual();
  // The oscillators first: the models do not touch them, and the octave range stands while
  // a manual key is down.
  for (std::size_t i = 0; i < frames; ++i) deviation_run_[i] = next_deviation(settings);
  tone_.tick_run(std::span(deviation_run_).first(frames), tone_lanes_);
  const std::span<float> organ = std::span(organ_run_).first(frames);
  if (compact) {
    compact_.render_run(std::get<CompactVoicing>(voicing), tone_lanes_, first_stands, organ);
  } else {
    // The Continental is handed its busbar sums ready made, whereas the Compact's render_run()
    // gets just the tone lanes.
    manual.busbar_sums_run(tone_lanes_, std::span(manual_sums_run_).first(frames));
    continental_.render_run(std::get<ContinentalVoicing>(voicing), tone_lanes_, manual_sums_run_,
                            first_stands, organ);
  }
  std::size_t i = 0;
  for (; i < organ.size(); ++i) {
    const auto before = std::bit_cast<std::uint32_t>(swell_level_);
    organ[i] = swelled(organ[i], swell_input);
    // A step that left the swell as it was leaves it so for the rest of the run (same
    // input, same target).
    if (std::bit_cast<std::uint32_t>(swell_level_) == before) break;
  }
  // The sample at the break is already scaled, so a swell that stood still at sample 5 continues
  // from 6. If the loop above ran out instead, i is past the end and nothing is scaled twice.
  for (++i; i < organ.size(); ++i) organ[i] *= swell_level_;
}

float OrganEngine::swell_target(float swell_input) noexcept {
  // Input 1 gives a gain of 1, input 0.5 a cut of half k_swell_range_db, and input 0 the full cut.
  // A NaN differs from itself, so it comes through here each time and gives 1.
  if (swell_input != swell_input_) {
    swell_input_ = swell_input;
    swell_target_ = std::isfinite(swell_input)
                        ? std::pow(10.0f, (1.0f - std::clamp(swell_input, 0.0f, 1.0f)) *
                                              -k_swell_range_db / 20.0f)
                        : 1.0f;
  }
  return swell_target_;
}

void OrganEngine::render_organ_run(OrganRenderIo& io, std::size_t frames) noexcept {
  // Frames beyond k_max_block are not rendered, so a longer block has to be split by the caller.
  // Leaving on 0 also keeps the index n - 1 below valid.
  const std::size_t n = std::min(frames, k_max_block);
  if (n == 0) return;
  const bool compact = std::holds_alternative<CompactVoicing>(io.voicing);
  const bool switched = begin_sample(io.tone, compact, io.settings_stand);
  const bool first_stands = io.settings_stand && !switched;
  const VoiceBank& manual = compact ? compact_.manual() : continental_.manual();
  // With a key down and no contact moving the manual's busbar levels stand through the run
  // (keys move only between runs), so its sums can be worked out for several samples at once.
  if (n >= k_min_lane_run && manual.held_count() != 0 && manual.active_count() == 0) {
    render_organ_lanes(io.tone, io.voicing, io.swell_input, first_stands, n);
  } else {
    tick_tone(io.tone);
    // begin_sample() has already run for this sample, and a second call would no longer report the
    // switch. The first sample is therefore finished by hand with first_stands, and render_organ()
    // serves the later ones, whose settings stand.
    organ_run_[0] = voice_sample(io.voicing, tone_.outputs(), io.swell_input, first_stands);
    for (std::size_t i = 1; i < n; ++i) {
      organ_run_[i] = render_organ(io.tone, io.voicing, io.swell_input, true);
    }
  }
  // The modulation reads nothing of the organ. Settings that were not worked out anew are the
  // previous sample's: only new ones are copied. With the pedals settled and the settings recorded
  // as standing after the first sample, the controllers (which move only between runs) give every
  // later sample the same sources and settings.
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && fx_frame_.valid && pedals_settled(io.pedal, io.controllers)) {
      fx_run_refs_[i] = fx_run_refs_[i - 1];
      continue;
    }
    // The settings below are worked out from io.sources, so the sources are updated first.
    update_mod_sources(io.pedal, io.controllers, io.sources);
    const FxSettings& settings = recorded_fx_settings(fx_frame_, io.param_changes, io.fx, io.mod,
                                                      io.sources, io.tempo, io.offsets);
    if (fx_frame_.rebuilds != fx_rebuilds_seen_) {
      fx_rebuilds_seen_ = fx_frame_.rebuilds;
      fx_run_[i] = settings;
      fx_run_refs_[i] = &fx_run_[i];
    } else {
      fx_run_refs_[i] = i > 0 ? fx_run_refs_[i - 1] : &fx_standing_;
    }
  }
  if (fx_run_refs_[n - 1] != &fx_standing_) fx_standing_ = *fx_run_refs_[n - 1];
}

// Call after render_organ_run() for the same block, with no more samples than it rendered, since
// organ_run_ and fx_run_refs_ are read from the start.
void OrganEngine::render_effects(FxChain& chain, plugkit::FloatParam& gain, OscBuffer& scope,
                                 std::span<StereoSample> out) noexcept {
  const std::span<StereoSample> run = out.first(std::min(out.size(), k_max_block));
  chain.run_block(std::span<const float>(organ_run_).first(run.size()), fx_run_refs_, run);
  std::array<float, k_max_block> gains;
  // The gain smoother advances one step per output sample; entries past run.size() stay unset.
  for (std::size_t i = 0; i < run.size(); ++i) gains[i] = gain.smoothed_next();
  master_output(run, gains, scope);
}

}  // namespace sigwork
