#pragma once
// The curves of the organ page's Tone panel: levels in dB at 240 frequencies spaced
// logarithmically from 20 Hz to 20 kHz, computed from the current parameter values at
// every view. Display only; pure functions on the editor (UI) thread.

#include <faceplate/widgets/tone_curves.hpp>

#include <array>
#include <cstddef>
#include <vector>

namespace quarvent::editor {

inline constexpr std::size_t k_curve_points = 240;

// Colours of the Compact's per-key filter curves, C2 to C7.
inline constexpr std::array<guikit::Color, 6> KEY_CURVE_COLORS{{{0.45f, 0.65f, 0.95f, 1.0f},
                                                                {0.4f, 0.75f, 0.85f, 1.0f},
                                                                {0.4f, 0.8f, 0.65f, 1.0f},
                                                                {0.75f, 0.8f, 0.4f, 1.0f},
                                                                {0.95f, 0.7f, 0.35f, 1.0f},
                                                                {0.95f, 0.5f, 0.4f, 1.0f}}};

// Point i of n on the axis: 20 * 1000^(i / (n - 1)) Hz (n below 3 divides by 1).
float log_axis_frequency(std::size_t i, std::size_t n = k_curve_points);

// The levels of the Continental's curves (dB): +19 dB at a full ~ slider, 0 dB at a full
// M slider, 20 log10(v / 8) below, and -101 / -120 dB for a slider that is down (0, or not
// a finite number).
float flute_level_db(float slider);
float reed_level_db(float slider);

// The flute's second-order low pass (-3 dB at `cutoff_hz`) at `level_db`, through the low
// cut (a second-order high pass at `low_cut_hz`, none below 20 Hz or for NaN).
std::vector<float> continental_tone_curve(float cutoff_hz, float low_cut_hz, float level_db);
// The reeds: a treble shelf rising by up to 9.54 dB above 2 kHz as tilt goes 0..1, at
// `level_db`, through the same low cut.
std::vector<float> treble_shelf_curve(float tilt, float low_cut_hz, float level_db);

// The Compact's RC voicing filter of key row 0..5 at the "c_round" scale.
std::vector<float> tone_curve_points(std::size_t row, float c_round);
// A band pass peaking at `peak_db` at `centre_hz` (centres below 1 Hz count as 1, Q below
// 0.5 as 0.5).
std::vector<float> voice_band_curve_points(double centre_hz, double q, double peak_db);

// The six "C2".."C7" curves of the filter rows.
std::vector<faceplate::ToneCurve> per_key_tone_curves(float c_round);
// "Oboe", "Trumpet" and "Strings", their centres scaled by "c_sharp_shift".
std::vector<faceplate::ToneCurve> voice_tone_curves(float sharp_shift);

}  // namespace quarvent::editor
