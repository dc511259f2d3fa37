#pragma once
// The per-sample snapshots that the organ engine renders from: the tone generator's settings
// and the active model's voicing, built from the parameters by the plug-in. Plain values;
// audio thread.

#include <array>
#include <cstdint>
#include <variant>

#include "sigwork/params/organ_enums.hpp"

namespace sigwork {

// The tone generator's settings; compared with the last applied copy so that only changed
// inputs cost work.
struct ToneSettings {
  std::array<float, 12> note_detune{};  // cents per semitone
  float reference_hz = 440.0f;          // A4
  float pulse = 0.5f;                   // pulse width 0.05..0.95
  float pulse_spread = 0.0f;
  float octave_tone = 0.0f;  // key-tracked low pass corner, times the note frequency; 0 off
  float expression = 1.0f;   // swell pedal 0..1
  float swell_range_db = 40.0f;
  float vib_rate_hz = 4.9f;
  float vib_depth_cents = 8.8f;
  float reserved = 0.0f;
  bool vib_on = false;

  bool operator==(const ToneSettings&) const = default;
};

// The Continental's registration and voicing.
struct ContinentalVoicing {
  // 16', 8', 4', the IV mixture, the flute voice and the reed voice, each 0..8.
  std::array<float, 6> slider_levels{};
  std::array<float, 4> footage_trim_db{};                           // 16', 8', 4', IV; -24..24
  std::array<float, 4> mixture_levels{0.35f, 0.35f, 0.35f, 0.35f};  // 2 2/3', 2', 1 3/5', 1'
  float level_curve = 1.0f;     // exponent of the slider curve, 0.25..4
  float flute_hz = 150.0f;      // the flute ladder's -3 dB point
  float reed_tilt = 0.0f;       // 0..1
  float flute_gain_db = 19.0f;  // make-up of the flute voice
  float low_cut_hz = 0.0f;      // output high pass; below 20 bypassed
  float key_load_amount = 0.4f;

  bool operator==(const ContinentalVoicing&) const = default;
};

// One resonant band of the Compact's reed voices.
struct ReedBand {
  float frequency_hz = 1000.0f;
  float q = 1.0f;
  float gain_db = 0.0f;

  bool operator==(const ReedBand&) const = default;
};

// The Compact's tabs and voicing, with its manual bass.
struct CompactVoicing {
  float knee_lever = 0.0f;  // the mod wheel, 0..1
  std::array<float, 6> filter_gain_db{3.95f, 4.04f, 1.16f, -4.94f, 0.0f, 0.0f};
  float c_round = 1.0f;  // ladder capacitor scale, 0.25..4
  std::array<ReedBand, 3> reed_bands{
      {{689.0f, 2.74f, 6.56f}, {420.0f, 3.22f, 13.5f}, {450.0f, 4.47f, 8.83f}}};
  float c_sharp_shift = 1.0f;  // reed centre scale
  float c_mtb_sharp = 0.0f;    // booster sharpness with booster tab 4 up, 0..1
  float knee_depth = 1.0f;
  std::array<float, 3> bass_gain_db{5.0f, 8.2f, 13.3f};  // P, Mf, F
  float bass_lowpass_hz = 600.0f;
  float output_gain_db = 0.0f;
  float flute_trim_db = -1.96f;
  float key_load_amount = 0.4f;
  BassLevel bass_level = BassLevel::P;
  std::array<bool, 7> voice_tabs{};    // true = down (on)
  std::array<bool, 5> booster_tabs{};  // true = down (on)

  bool operator==(const CompactVoicing&) const = default;
};

using ModelVoicing = std::variant<ContinentalVoicing, CompactVoicing>;

}  // namespace sigwork
