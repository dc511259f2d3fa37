/*
 * Works out which on-screen keys sound and labels them. key_runs walks the keyboard and joins
 * neighbouring keys of the same kind into runs; zone_labels then turns each run into a zone of the
 * bar. Both must be given the same model and octave for the labels to fit the keys.
 */
#include "editor/zone_labels.hpp"

#include <faceplate/theme.hpp>

#include <algorithm>

namespace quarvent::editor {

std::vector<KeyRun> key_runs(bool is_compact, std::int32_t octave) {
  const int o = std::clamp(octave, -2, 2);
  std::vector<KeyRun> runs;
  for (int n = k_zone_low; n <= k_zone_high; ++n) {
    const int row = n - k_zone_low + 12 * o;
    // At octave 1 key 36 is row 12 and key 84 row 60, so the Compact shows treble on 36 to 84 and
    // no bass.
    if (row < 0 || row > 60) continue;
    const bool bass = is_compact && row < 12;
    const auto key = static_cast<std::uint8_t>(n);
    if (!runs.empty() && runs.back().bass == bass && runs.back().high == n - 1) {
      runs.back().high = key;
    } else {
      runs.push_back({key, key, bass});
    }
  }
  return runs;
}

faceplate::ZoneBar zone_labels(faceplate::ZoneBar bar, const std::vector<KeyRun>& runs,
                               bool is_compact, bool bass_on_keyboard, std::int32_t octave) {
  for (const KeyRun& run : runs) {
    if (run.bass) {
      faceplate::Zone zone(run.low, run.high, "Manual bass");
      zone.color = faceplate::theme::ACCENT;
      std::move(bar).zone(std::move(zone));
    } else if (!is_compact) {
      faceplate::Zone zone(run.low, run.high, "Manual");
      zone.hint = "CC 11 is the swell pedal";
      std::move(bar).zone(std::move(zone));
    } else {
      faceplate::Zone zone(run.low, run.high, "Treble");
      if (!bass_on_keyboard) {
        // Inverts the row formula for rows 0 and 11: at octave 1 the bass lies on notes 24 to 35.
        zone.hint = "bass is below the keyboard (" + faceplate::note_name(36 - 12 * octave) +
                    "\u2013" + faceplate::note_name(47 - 12 * octave) + ")";
        zone.hint_highlight = true;
      }
      std::move(bar).zone(std::move(zone));
    }
  }
  return bar;
}

}  // namespace quarvent::editor
