#pragma once
// Which keys of the on-screen keyboard play what at the current model and octave: the
// runs of keys that reach the Compact's manual bass, its treble or the Continental's
// manual, and the labelled zones of the bar over the keyboard. Editor (UI) thread, while
// the root view is built.

#include <faceplate/widgets/zone_bar.hpp>

#include <cstdint>
#include <vector>

namespace quarvent::editor {

// The keys the on-screen keyboard covers.
inline constexpr std::uint8_t k_zone_low = 36;
inline constexpr std::uint8_t k_zone_high = 96;

struct KeyRun {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  bool bass = false;  // plays the Compact's manual bass
  friend bool operator==(const KeyRun&, const KeyRun&) = default;
};

// Keys 36..96 as they reach the organ's rows (row = key - 36 + 12 * octave, octave clamped
// to -2..2): Compact rows 0..11 the bass, 12..60 the treble; Continental rows 0..60. Keys
// whose row plays nothing are left out.
std::vector<KeyRun> key_runs(bool is_compact, std::int32_t octave);

// Appends one zone per run: "Manual bass" (ACCENT band), "Manual" with the swell-pedal
// hint, or "Treble" with an accent hint naming the twelve bass keys below the keyboard
// when the bass is not on it. `octave` is the raw parameter value.
faceplate::ZoneBar zone_labels(faceplate::ZoneBar bar, const std::vector<KeyRun>& runs,
                               bool is_compact, bool bass_on_keyboard, std::int32_t octave);

}  // namespace quarvent::editor
