#pragma once
// The parameters of the organ's parameter set that a sound holds, as the preset
// application and the copy see them, and the sound they currently make. The parameter
// set fills one from its own fields. Editor thread.

#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/params/matrix/mod_matrix_params.hpp"
#include "sigwork/presets/preset_sound.hpp"

#include <plugkit/bool_param.hpp>
#include <plugkit/enum_param.hpp>
#include <plugkit/float_param.hpp>

#include <array>

namespace sigwork {

// Every pointer is non-null and lives as long as the parameter set.
struct SoundParams {
  plugkit::EnumParam* preset = nullptr;  // Preset, 0..50
  plugkit::EnumParam* model = nullptr;   // OrganModel
  std::array<plugkit::FloatParam*, 6> slider{};
  std::array<plugkit::BoolParam*, 7> tab{};
  std::array<plugkit::BoolParam*, 5> mtb{};
  plugkit::EnumParam* bass_level = nullptr;  // BassLevel
  plugkit::BoolParam* vib_fast = nullptr;
  plugkit::BoolParam* vib_heavy = nullptr;
  plugkit::BoolParam* vib_on = nullptr;
  plugkit::FloatParam* click = nullptr;
  plugkit::FloatParam* gain = nullptr;  // linear gain
  FxParams* fx = nullptr;
  ModMatrixParams* mod_matrix = nullptr;
};

// The current (unmodulated) values as a sound, both models' fields included: model
// Compact only for the value 1, bass level P for any value but 1 (Mf) and 2 (F), the
// gain in decibels as gain_to_db gives them, so silence or NaN gives -100.
PresetSound current_sound(const SoundParams& params);

}  // namespace sigwork
