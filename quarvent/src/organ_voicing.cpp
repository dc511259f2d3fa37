/*
 * Translates the parameters into the settings the engine renders with. build_tone_settings returns
 * tuning, expression, pulse and vibrato as a fresh value, while update_model_voicing edits the
 * caller's voicing in place. Both branch on the model, and any index other than 1 counts as the
 * Continental.
 */
#include "quarvent/organ_voicing.hpp"

#include <variant>

namespace quarvent {
namespace {

constexpr int k_compact = 1;  // OrganModel::Compact
constexpr float k_compact_vib_fast_hz = 5.9f;
constexpr float k_compact_vib_slow_hz = 4.9f;
constexpr float k_compact_vib_heavy_cents = 17.6f;
constexpr float k_compact_vib_light_cents = 8.8f;

bool is_compact(const OrganParams& params) noexcept {
  return params.model.index() == k_compact;
}

}  // namespace

sigwork::ToneSettings build_tone_settings(const OrganParams& params, float expression) noexcept {
  sigwork::ToneSettings s;
  s.reference_hz = params.tuning.value();
  s.expression = expression;
  s.vib_on = params.vib_on.value();
  if (is_compact(params)) {
    s.pulse = params.c_pulse.value();
    s.octave_tone = 0.0f;
    // The Compact has two vibrato switches instead of continuous controls: fast and light, for
    // example, gives 5.9 Hz and 8.8 cents.
    s.vib_rate_hz = params.vib_fast.value() ? k_compact_vib_fast_hz : k_compact_vib_slow_hz;
    s.vib_depth_cents =
        params.vib_heavy.value() ? k_compact_vib_heavy_cents : k_compact_vib_light_cents;
  } else {
    s.pulse = params.pulse.value();
    s.octave_tone = params.oct_tone.value();
    s.vib_rate_hz = params.vib_rate.value();
    s.vib_depth_cents = params.vib_depth.value();
  }
  return s;
}

void update_model_voicing(const OrganParams& params, float mod_wheel,
                          sigwork::ModelVoicing& voicing) noexcept {
  if (!is_compact(params)) {
    auto* found = std::get_if<sigwork::ContinentalVoicing>(&voicing);
    // The variant is replaced only when it holds the other model. Otherwise the existing object is
    // kept and only the fields below are overwritten.
    sigwork::ContinentalVoicing& v =
        found ? *found : voicing.emplace<sigwork::ContinentalVoicing>();
    // The voicing's size sets the bound, so params.slider needs at least that many entries; the
    // tab loops below work the same way.
    for (std::size_t k = 0; k < v.slider_levels.size(); ++k) {
      v.slider_levels[k] = params.slider[k].slider.value();
    }
    v.flute_hz = params.flute_hz.value();
    v.reed_tilt = params.reed_tilt.value();
    v.low_cut_hz = params.low_cut.value();
    return;
  }
  auto* found = std::get_if<sigwork::CompactVoicing>(&voicing);
  sigwork::CompactVoicing& v = found ? *found : voicing.emplace<sigwork::CompactVoicing>();
  // Only the Compact takes the mod wheel, as its knee lever; the Continental branch ignores it.
  v.knee_lever = mod_wheel;
  v.c_round = params.c_round.value();
  v.c_sharp_shift = params.c_sharp_shift.value();
  v.c_mtb_sharp = params.c_mtb_sharp.value();
  const int level = params.bass_level.index();
  // Index 1 is Mf and 2 is F; 0 and anything unexpected fall back to P.
  v.bass_level = level == 1   ? sigwork::BassLevel::Mf
                 : level == 2 ? sigwork::BassLevel::F
                              : sigwork::BassLevel::P;
  for (std::size_t k = 0; k < v.voice_tabs.size(); ++k) v.voice_tabs[k] = params.tab[k].tab.value();
  for (std::size_t k = 0; k < v.booster_tabs.size(); ++k) {
    v.booster_tabs[k] = params.mtb[k].mtb.value();
  }
}

}  // namespace quarvent
