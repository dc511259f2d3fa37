// The zones over the on-screen keyboard for each model and octave.
#include "editor/zone_labels.hpp"

#include <gtest/gtest.h>

#include <faceplate/theme.hpp>

#include <string>

namespace {

using namespace quarvent::editor;

// One expected zone, with low and high as inclusive MIDI notes: a zone ending at 47 is followed by
// one starting at 48.
struct Shown {
  int low, high;
  std::string label;
  std::string hint;  // "" for none
  bool highlight;
  bool accent_band;
};

// A key sits at note + 12 * octave, and the bar shows notes 36 to 96. Compact bass keys 36 to 47
// therefore answer to notes 48 to 59 at octave -1. At +1 they need notes 24 to 35, below the bar,
// so the bass zone goes and Treble, now 36 to 84, carries the hint.
TEST(ZoneLabels, ZonesFollowTheModelAndTheOctave) {
  const std::string dash = "\u2013";
  struct Case {
    const char* name;
    bool compact;
    int octave;
    std::vector<Shown> zones;
  };
  const std::string swell = "CC 11 is the swell pedal";
  const Case cases[] = {
      {"Compact 0",
       true,
       0,
       {{36, 47, "Manual bass", "", false, true}, {48, 96, "Treble", "", false, false}}},
      {"Compact -1",
       true,
       -1,
       {{48, 59, "Manual bass", "", false, true}, {60, 96, "Treble", "", false, false}}},
      {"Compact -2",
       true,
       -2,
       {{60, 71, "Manual bass", "", false, true}, {72, 96, "Treble", "", false, false}}},
      {"Compact +1",
       true,
       1,
       {{36, 84, "Treble", "bass is below the keyboard (C1" + dash + "B1)", true, false}}},
      {"Compact +2",
       true,
       2,
       {{36, 72, "Treble", "bass is below the keyboard (C0" + dash + "B0)", true, false}}},
      {"Continental 0", false, 0, {{36, 96, "Manual", swell, false, false}}},
      {"Continental +2", false, 2, {{36, 72, "Manual", swell, false, false}}},
      {"Continental -2", false, -2, {{60, 96, "Manual", swell, false, false}}},
      // Outside -2..2 the rows are those of the clamped octave; the hint's names the raw one's.
      {"Compact +3",
       true,
       3,
       {{36, 72, "Treble", "bass is below the keyboard (C-1" + dash + "B-1)", true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fourth argument is true exactly in the rows that expect a bass zone with an accent band.
    // The bar's own range stays 36 to 96 whatever the octave.
    const faceplate::ZoneBar bar =
        zone_labels(faceplate::ZoneBar(k_zone_low, k_zone_high), key_runs(c.compact, c.octave),
                    c.compact, c.compact && c.octave <= 0, c.octave);
    EXPECT_EQ(bar.low, 36);
    EXPECT_EQ(bar.high, 96);
    // Must stop here on a mismatch, since the loop indexes both lists by the expected count.
    ASSERT_EQ(bar.zones.size(), c.zones.size());
    for (std::size_t i = 0; i < c.zones.size(); ++i) {
      const faceplate::Zone& z = bar.zones[i];
      const Shown& e = c.zones[i];
      EXPECT_EQ(z.low, e.low);
      EXPECT_EQ(z.high, e.high);
      EXPECT_EQ(z.label, e.label);
      // An absent hint and an empty one count as equal here.
      EXPECT_EQ(z.hint.value_or(""), e.hint);
      EXPECT_EQ(z.hint_highlight, e.highlight);
      EXPECT_EQ(z.color.has_value(), e.accent_band);
      // A missing colour has already failed the check above; this guards the dereference.
      if (z.color) {
        EXPECT_EQ(*z.color, faceplate::theme::ACCENT);
      }
    }
  }
}

}  // namespace
