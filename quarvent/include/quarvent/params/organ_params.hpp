#pragma once
// The whole parameter set of the instrument: every parameter the host sees and the
// editor edits. Built once on the main thread; values are atomics read on any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "plugkit/bool_param.hpp"
#include "plugkit/enum_param.hpp"
#include "plugkit/float_param.hpp"
#include "plugkit/int_param.hpp"
#include "plugkit/params.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/params/matrix/mod_matrix_params.hpp"
#include "sigwork/presets/preset_sound.hpp"
#include "sigwork/presets/sound_params.hpp"

namespace quarvent {

// Labels of the Continental footage sliders, the Compact voice tabs and its booster
// tabs. Two-line labels hold a line break for the editor's lamp tabs; parameter names
// join the lines with a space.
inline constexpr std::array<std::string_view, 6> k_slider_labels{"16'", "8'", "4'", "IV", "~", "M"};
inline constexpr std::array<std::string_view, 7> k_tab_labels{
    "Bass 16'",   "Strings 16'\nFlute 8'", "Oboe 8'",
    "Trumpet 8'", "Strings 8'\nFlute 4'",  "Piccolo 4'",
    "Strings 4'"};
inline constexpr std::array<std::string_view, 5> k_booster_labels{"16'", "8'", "4'", "All\nBooster",
                                                                  "MTB\nOn"};

// One element of each register array (the parameter map numbers them from 1).
struct ContinentalSliderParams {
  plugkit::FloatParam slider;
};
struct CompactTabParams {
  plugkit::BoolParam tab;
};
struct BoosterTabParams {
  plugkit::BoolParam mtb;
};

// The "Gain" parameter: skewed from -60 dB to max_db with normalised 0.5 at
// (max_db - 60) / 2 dB; text in dB with 2 decimals, "-inf" below 0.00001.
plugkit::FloatParam gain_param(float default_db, float max_db);

// Value text "Off" below the threshold, else value_text of the value.
plugkit::FloatParam::ValueToString fmt_off_or_value(float threshold,
                                                    std::string (*value_text)(float));

// Editor thread, after it applied a preset or a pasted sound as parameter writes:
// raises the flag that the next audio block swaps back to false.
inline void mark_preset_applied(std::atomic<bool>& flag) noexcept {
  flag.store(true, std::memory_order_relaxed);
}

class OrganParams final : public plugkit::Params {
 public:
  // Every default marked by the Init preset comes from factory preset 0's sound.
  OrganParams();

  plugkit::ParamMap param_map() override;
  // The parameters a sound holds, for preset application, copy and paste. Main thread.
  sigwork::SoundParams sound_params();
  // The set persists no field of its own: saving gives none, and every stored key is
  // reported (trace level) at each level of the tree it reaches, then dropped.
  void deserialize_fields(const plugkit::FieldMap& fields) override;

  plugkit::EnumParam preset;
  plugkit::EnumParam model;
  std::array<ContinentalSliderParams, 6> slider;
  std::array<CompactTabParams, 7> tab;
  std::array<BoosterTabParams, 5> mtb;
  plugkit::EnumParam bass_level;
  plugkit::BoolParam vib_fast;
  plugkit::BoolParam vib_heavy;
  plugkit::BoolParam vib_on;
  plugkit::FloatParam vib_rate;
  plugkit::FloatParam vib_depth;
  plugkit::FloatParam flute_hz;
  plugkit::FloatParam reed_tilt;
  plugkit::FloatParam oct_tone;
  plugkit::FloatParam pulse;
  plugkit::FloatParam low_cut;
  plugkit::FloatParam c_round;
  plugkit::FloatParam c_sharp_shift;
  plugkit::FloatParam c_pulse;
  plugkit::FloatParam c_mtb_sharp;
  plugkit::IntParam octave;
  plugkit::FloatParam tuning;
  plugkit::FloatParam click;
  plugkit::FloatParam gain;
  sigwork::FxParams fx;          // group "Effects"
  sigwork::ModMatrixParams mod;  // group "Mod matrix"
  plugkit::BoolParam pedal_hold;
  // Raised by the editor after it applied a preset; swapped back by every audio block.
  std::atomic<bool> preset_applied{false};
  // Counts every change of every parameter but the smoothed effect parameters, which count in
  // fx.smoothed_changes (see plugkit::Param::count_changes_in). Any thread.
  std::atomic<std::uint32_t> changes{0};

 private:
  explicit OrganParams(const sigwork::PresetSound& init);
};

}  // namespace quarvent
