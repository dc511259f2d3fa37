#pragma once
// The effects section of a sound: its 58 settings in the order of the preset text,
// each with its text key, value form, whether a text must hold it and the effect
// parameter that stores it. Constant data; editor thread.

#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/presets/preset_lines.hpp"
#include "sigwork/presets/text_result.hpp"

#include <plugkit/param_ref.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace sigwork {

enum class FxValueForm : std::uint8_t {
  number,  // a float field
  word,    // an enumeration's member index, written by its word
  flag,    // a bool field, "true" or "false"
  voices,  // the chorus voice count, a whole number clamped to 1..4 when read
};

struct FxSectionKey {
  using ParamOf = plugkit::ParamRef (*)(FxParams& fx);

  std::string_view key;
  FxValueForm form = FxValueForm::number;
  bool required = false;
  float FxSettings::*number = nullptr;       // number form
  std::uint8_t FxSettings::*byte = nullptr;  // word and voices forms
  bool FxSettings::*flag = nullptr;          // flag form
  // Word form: the word of a member index (an index outside the type gives its first
  // member's word) and the reader of a word from the key map.
  std::string_view (*word_of)(std::uint8_t index) = nullptr;
  TextResult<std::uint8_t> (*read_word)(const PresetKeyMap& map, std::string_view key) = nullptr;
  // The parameter of the effects block that holds the setting (a float parameter for
  // the number form, an enumeration for words, on/off for the flag, integer for voices).
  ParamOf param = nullptr;
};

// Distortion, Chorus, Delay, Reverb, Flanger, Filter, EQ, Rotary, key by key.
std::span<const FxSectionKey> fx_section_keys();

}  // namespace sigwork
