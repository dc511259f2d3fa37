/*
 * Gives tests real parameter objects that start from preset 0's sound, without needing a whole
 * plugin. The public constructor fetches that sound once and delegates to the private one, which
 * spreads it over the members; sound_params() then collects pointers to those members. The
 * pointers hold while the fixture stays alive at the same address, so it must outlive a
 * SoundParams taken from it and must not be moved meanwhile.
 */
#pragma once
// A stand-in for the organ's parameter set, holding the parameters a sound writes with
// the ranges and defaults of the real set (with the recording GUI context the tests apply
// them through). Test thread.

#include "recording_gui_context.hpp"
#include "sigwork/params/fx/fx_order.hpp"
#include "sigwork/presets/preset.hpp"
#include "sigwork/presets/sound_params.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sigwork::testing {

inline std::vector<plugkit::EnumVariant> preset_variants() {
  std::vector<plugkit::EnumVariant> variants;
  for (std::size_t i = 0; i < k_preset_count; ++i) {
    // Name and id are paired by position, so both tables must keep the same order.
    variants.push_back({std::string(k_preset_names[i]), std::string(k_preset_ids[i])});
  }
  return variants;
}

inline plugkit::FloatParam slider_param(float level) {
  return plugkit::FloatParam("Slider", level, plugkit::FloatRange::linear(0.0f, 8.0f));
}

class OrganParamFixture {
 public:
  // The temporary sound lives until the delegated constructor has finished, so taking it there by
  // reference is valid.
  OrganParamFixture() : OrganParamFixture(Preset(0).sound()) {}

  SoundParams sound_params() {
    SoundParams params;
    params.preset = &preset;
    params.model = &model;
    // The loops are bounded by the fixture's arrays, so those sizes must fit the pointer arrays in
    // SoundParams.
    for (std::size_t i = 0; i < slider.size(); ++i) params.slider[i] = &slider[i];
    for (std::size_t i = 0; i < tab.size(); ++i) params.tab[i] = &tab[i];
    for (std::size_t i = 0; i < mtb.size(); ++i) params.mtb[i] = &mtb[i];
    params.bass_level = &bass_level;
    params.vib_fast = &vib_fast;
    params.vib_heavy = &vib_heavy;
    params.vib_on = &vib_on;
    params.click = &click;
    params.gain = &gain;
    params.fx = &fx;
    params.mod_matrix = &mod_matrix;
    return params;
  }

  plugkit::EnumParam preset;
  plugkit::EnumParam model;
  // A larger array here also needs another entry in the constructor's initializer list.
  std::array<plugkit::FloatParam, 6> slider;
  std::array<plugkit::BoolParam, 7> tab;
  std::array<plugkit::BoolParam, 5> mtb;
  plugkit::EnumParam bass_level;
  plugkit::BoolParam vib_fast;
  plugkit::BoolParam vib_heavy;
  plugkit::BoolParam vib_on;
  plugkit::FloatParam click;
  plugkit::FloatParam gain;
  FxParams fx;
  ModMatrixParams mod_matrix;

 private:
  // Preset and model start at index 0 and gain at 1.0 whatever the sound holds; the other
  // parameters take their defaults from init. Gain at half travel works out as 0.5^(1/0.16660678)
  // ≈ 0.0156, times 3.98 plus 0.001 ≈ 0.0631, which is -24 dB.
  explicit OrganParamFixture(const PresetSound& init)
      : preset("Preset", 0, preset_variants()),
        model("Model", 0, {{"Continental", "continental"}, {"Compact", "compact"}}),
        slider{slider_param(init.slider[0]), slider_param(init.slider[1]),
               slider_param(init.slider[2]), slider_param(init.slider[3]),
               slider_param(init.slider[4]), slider_param(init.slider[5])},
        tab{plugkit::BoolParam("Tab", init.tab[0]), plugkit::BoolParam("Tab", init.tab[1]),
            plugkit::BoolParam("Tab", init.tab[2]), plugkit::BoolParam("Tab", init.tab[3]),
            plugkit::BoolParam("Tab", init.tab[4]), plugkit::BoolParam("Tab", init.tab[5]),
            plugkit::BoolParam("Tab", init.tab[6])},
        mtb{plugkit::BoolParam("Booster", init.mtb[0]), plugkit::BoolParam("Booster", init.mtb[1]),
            plugkit::BoolParam("Booster", init.mtb[2]), plugkit::BoolParam("Booster", init.mtb[3]),
            plugkit::BoolParam("Booster", init.mtb[4])},
        bass_level("Bass Level", to_byte(init.bass_level), {{"P", "p"}, {"Mf", "mf"}, {"F", "f"}}),
        vib_fast("Vibrato Fast", init.vibrato_fast),
        vib_heavy("Vibrato Heavy", init.vibrato_heavy),
        vib_on("Vibrato", init.vibrato),
        click("Key Click", init.click, plugkit::FloatRange::linear(0.0f, 1.0f)),
        // -60 dB .. +12 dB with normalised 0.5 at -24 dB.
        gain("Gain", 1.0f, plugkit::FloatRange::skewed(0.001f, 3.9810717f, 0.16660678f)),
        fx(init.effects, k_default_fx_order) {}
};

}  // namespace sigwork::testing
