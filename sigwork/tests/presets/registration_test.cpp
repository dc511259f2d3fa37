/*
 * Checks how stored registration strings decode into slider levels and tab states. Each
 * character's position selects the slider or tab, and the expected arrays have a fixed size, so
 * short strings must still fill every entry.
 */
#include "sigwork/presets/registration.hpp"

#include <gtest/gtest.h>

namespace sigwork {
namespace {

TEST(Registration, FootageDigitsAreSliderLevels) {
  const struct Case {
    std::string_view digits;
    std::array<float, 6> levels;
  } cases[] = {
      {"080008", {0, 8, 0, 0, 0, 8}},
      {"555543", {5, 5, 5, 5, 4, 3}},
      {"134844", {1, 3, 4, 8, 4, 4}},
      {"888888", {8, 8, 8, 8, 8, 8}},
      // Characters outside '0'..'8' and missing characters are level 0.
      {"9x8", {0, 0, 8, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(decode_footage_digits(c.digits), c.levels);
  }
}

TEST(Registration, OnlyAOneIsATabDown) {
  using Tabs = std::array<bool, 7>;
  EXPECT_EQ(decode_voice_tabs(".1...1."), (Tabs{false, true, false, false, false, true, false}));
  EXPECT_EQ(decode_voice_tabs(".1.1..."), (Tabs{false, true, false, true, false, false, false}));
  EXPECT_EQ(decode_voice_tabs("1...11."), (Tabs{true, false, false, false, true, true, false}));
  // Position counts even after unrecognised characters: the '1' at index 4 sets the fifth tab, and
  // the two missing characters leave the last tabs up.
  EXPECT_EQ(decode_voice_tabs("0x2 1"), (Tabs{false, false, false, false, true, false, false}));

  using Boosters = std::array<bool, 5>;
  EXPECT_EQ(decode_booster_tabs("01101"), (Boosters{false, true, true, false, true}));
  EXPECT_EQ(decode_booster_tabs("00000"), Boosters{});
  // Two characters set the first two boosters; the other three stay up.
  EXPECT_EQ(decode_booster_tabs("11"), (Boosters{true, true, false, false, false}));
}

}  // namespace
}  // namespace sigwork
