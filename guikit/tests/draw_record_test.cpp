/*
 * Checks which pixels DrawRecord::damage reports when one frame's list of named primitives
 * replaces another's. Most cases write a frame as a string of letters, turn it into a record and
 * translate the damage back into letters, so expectations read as text; the other tests look at
 * rectangles and pixels directly.
 */
#include "guikit/draw_record.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace guikit {
namespace {

// Primitives named by a letter; primitive `c` covers its own 10 x 10 cell of a row.
PixelRect cell(char c) {
  // Cells start 20 apart but are 10 wide, so 'a' covers x 0 to 9 and 'b' 20 to 29. The gap keeps
  // damage to one cell from touching its neighbour.
  return {20 * (c - 'a'), 0, 10, 10};
}

DrawRecord record_of(const std::string& names) {
  DrawRecord r;
  for (char c : names) r.add(std::string(1, c), cell(c));
  return r;
}

// The cells that some damaged rectangle meets.
std::string damaged_cells(const std::vector<PixelRect>& damage) {
  // Letters come out in alphabetical order and once each, whatever the order of the rectangles, so
  // expected strings must be sorted too.
  std::string out;
  for (char c = 'a'; c <= 'z'; ++c) {
    const PixelRect e = cell(c);
    for (const PixelRect& r : damage) {
      if (r.x < e.x + e.width && e.x < r.x + r.width && r.y < e.y + e.height &&
          e.y < r.y + r.height) {
        out.push_back(c);
        break;
      }
    }
  }
  return out;
}

TEST(DrawRecord, DamageCoversWhatWasAddedDroppedOrReorderedAndNothingElse) {
  struct Case {
    const char* before;
    const char* after;
    // The damaged cells; where two pairings are equally long, either ("ab|cd").
    std::string damaged;
  };
  const Case cases[] = {
      {"abcdefgh", "abcdefgh", ""},
      {"abcdefgh", "abcdxefgh", "x"},
      {"abcdefgh", "abcefgh", "d"},
      {"abcdefgh", "abcdyfgh", "ey"},
      {"abcdefgh", "bacdefgh", "a|b"},
      {"abcdefgh", "xbcdefgy", "ahxy"},
      {"abcdefgh", "abdcefhg", "ch|cg|dh|dg"},
      {"", "abc", "abc"},
      {"abc", "", "abc"},
      {"abcdefgh", "hgfedcba", "abcdefg|abcdefh|abcdegh|abcdfgh|abcefgh|abdefgh|acdefgh|bcdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    const std::string got =
        damaged_cells(DrawRecord::damage(record_of(c.before), record_of(c.after)));
    // The bars make the search match a whole alternative: "a" is not accepted for "ahxy", and an
    // empty result matches only an empty expectation.
    EXPECT_NE(("|" + c.damaged + "|").find("|" + got + "|"), std::string::npos) << got;
  }
}

TEST(DrawRecord, APrimitiveMovedOrChangedInPlaceDamagesBothItsPlaces) {
  DrawRecord before, after;
  before.add("q", {0, 0, 10, 10});
  before.add("q", {40, 0, 10, 10});
  after.add("q", {0, 0, 10, 10});
  after.add("q", {80, 0, 10, 10});
  // The first "q" is the same in both frames and stays out. The comparison also fixes the order,
  // old place before new.
  EXPECT_EQ(DrawRecord::damage(before, after),
            (std::vector<PixelRect>{{40, 0, 10, 10}, {80, 0, 10, 10}}));
}

TEST(DrawRecord, FramesThatDifferThroughoutAreDamagedWhole) {
  // More primitives differ than the pairing search follows: every one is damaged.
  DrawRecord before, after;
  for (int i = 0; i < 400; ++i) {
    before.add("old" + std::to_string(i), {i, 0, 1, 1});
    after.add("new" + std::to_string(i), {i, 1, 1, 1});
  }
  std::set<std::pair<int, int>> covered;
  for (const PixelRect& r : DrawRecord::damage(before, after))
    for (int x = r.x; x < r.x + r.width; ++x)
      for (int y = r.y; y < r.y + r.height; ++y) covered.insert({x, y});
  // 400 old pixels in row 0 and 400 new ones in row 1. The set counts overlaps once, so the
  // rectangles may be merged in any way that covers no extra pixel.
  EXPECT_EQ(covered.size(), 800u);
}

}  // namespace
}  // namespace guikit
