#include "sigwork/synthesis/busbar/organ_engine.hpp"

#include <algorithm>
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

OrganEngine::OrganEngine(float sample_rate)
    : tone_(max_or_floor(sample_rate, 8000.0f), k_organ_tone_config, k_organ_tone_seed),
      continental_(sample_rate),
      compact_(sample_rate),
      vibrato_(max_or_floor(sample_rate, 8000.0f)),
      compact_octaves_(compact_.tone_octaves()) {
  swell_coef_ = -std::expm1(-1.0f / (k_swell_time * max_or_floor(sample_rate, 8000.0f)));
}

void OrganEngine::reset() noexcept {
  continental_.silence();
  compact_.reset();
  vibrato_.reset();
}

void OrganEngine::note_on(std::uint8_t model, bool bass, std::size_t row, float velocity,
                          const KeyContactSettings& settings) noexcept {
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
  if (tone_cache_ && *tone_cache_ == s) return;

  const bool first = !tone_cache_;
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
  const std::pair<std::size_t, std::size_t> wanted =
      !reads    ? std::pair<std::size_t, std::size_t>{0, 0}
      : compact ? compact_octaves_
                : std::pair<std::size_t, std::size_t>{0, ToneGenerator::k_max_octaves};
  if (wanted == tone_octaves_) return;
  tone_.set_octave_range(wanted.first, wanted.second);
  tone_octaves_ = wanted;
}

float OrganEngine::render_organ(const ToneSettings& settings, const ModelVoicing& voicing,
                                float swell_input, bool settings_stand) noexcept {
  // Standing settings were applied at the previous call.
  if (!settings_stand || !tone_cache_) apply_tone_settings(settings);
  const bool compact = std::holds_alternative<CompactVoicing>(voicing);
  const OrganModel wanted = compact ? OrganModel::Compact : OrganModel::Continental;
  const bool switched = model_ != wanted;
  switch_model(wanted);
  limit_tone_octaves(compact);

  tone_.tick(vibrato_.next_deviation(settings.vib_rate_hz, settings.vib_depth_cents,
                                     settings.vib_on, tone_.max_deviation()));
  const std::span<const float, VoiceBank::k_generators> outputs(tone_.outputs());
  // The previous call rendered the same model unless the model switched just now.
  const bool voicing_stands = settings_stand && !switched;
  const float organ =
      compact ? compact_.render(std::get<CompactVoicing>(voicing), outputs, voicing_stands)
              : continental_.render(std::get<ContinentalVoicing>(voicing), outputs, voicing_stands);

  swell_level_ += (swell_target(swell_input) - swell_level_) * swell_coef_;
  return organ * swell_level_;
}

float OrganEngine::swell_target(float swell_input) noexcept {
  if (swell_input != swell_input_) {
    swell_input_ = swell_input;
    swell_target_ = std::isfinite(swell_input)
                        ? std::pow(10.0f, (1.0f - std::clamp(swell_input, 0.0f, 1.0f)) *
                                              -k_swell_range_db / 20.0f)
                        : 1.0f;
  }
  return swell_target_;
}

void OrganEngine::render_organ_sample(OrganRenderIo& io, std::size_t frame) noexcept {
  if (frame >= k_max_block) return;
  organ_run_[frame] = render_organ(io.tone, io.voicing, io.swell_input, io.settings_stand);
  update_mod_sources(io.pedal, io.controllers, io.sources);
  fx_run_[frame] = recorded_fx_settings(fx_frame_, io.param_changes, io.fx, io.mod, io.sources,
                                        io.tempo, io.offsets);
  fx_run_refs_[frame] = &fx_run_[frame];
}

void OrganEngine::render_effects(FxChain& chain, plugkit::FloatParam& gain, OscBuffer& scope,
                                 std::span<StereoSample> out) noexcept {
  const std::span<StereoSample> run = out.first(std::min(out.size(), k_max_block));
  chain.run_block(std::span<const float>(organ_run_).first(run.size()), fx_run_refs_, run);
  for (StereoSample& sample : run) sample = master_output(sample, gain.smoothed_next(), scope);
}

}  // namespace sigwork
