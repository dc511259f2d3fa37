#pragma once
// One complete sound as plain values: both models' registrations, vibrato, key
// click, output gain and every effect setting. Copied freely; any thread.

#include <array>

#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/params/organ_enums.hpp"

namespace sigwork {

struct PresetSound {
  // Continental footage slider levels 0..8: 16', 8', 4', IV, ~, M.
  std::array<float, 6> slider{};
  float click = 0.0f;    // key click amount 0..1
  float gain_db = 0.0f;  // output gain; -100 dB or less is silence
  FxSettings effects{};
  std::array<bool, 7> tab{};  // Compact voice tabs 1..7, true = down
  std::array<bool, 5> mtb{};  // Compact booster tabs 1..5, true = down
  bool vibrato_fast = false;
  bool vibrato_heavy = false;
  BassLevel bass_level = BassLevel::F;
  OrganModel model = OrganModel::Continental;
  bool vibrato = false;

  bool operator==(const PresetSound&) const = default;
};

}  // namespace sigwork
