/*
 * Checks how a MIDI note is turned into a key on one of the keyboards and how that choice is
 * remembered until the note ends. A press stores a route from note to key and sets the note's held
 * bit; the release looks up the stored route, so it needs neither octave nor model. Two notes may
 * share a key, which is then lifted only by the last of them. Both calls return the keys to move
 * and leave the moving to the caller.
 */
#include "quarvent/note_routing.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quarvent {
namespace {

constexpr KeyAddress continental(std::uint8_t row) {
  return {KeyAddress::k_continental, false, row};
}
constexpr KeyAddress compact(std::uint8_t row) {
  return {KeyAddress::k_compact, false, row};
}
// Bass keys have rows of their own, 0 to 11, apart from the Compact's treble rows 0 to 48.
constexpr KeyAddress bass(std::uint8_t row) {
  return {KeyAddress::k_compact, true, row};
}

// The row is note + 12 * octave - 36, with the octave clamped to -2..2, and must fall in 0..60.
// Note 108 at octave -1 gives 108 - 12 - 36 = 60, the last Continental key. On the Compact the
// first twelve are bass and the rest count from 0 again, so note 96 gives 60 - 12 = treble row 48.
TEST(NoteRouting, NotesReachTheirKeyboardRow) {
  struct Case {
    int note;
    int octave;
    bool compact;
    std::optional<KeyAddress> key;
  };
  const Case cases[] = {
      {36, 0, false, continental(0)},  {96, 0, false, continental(60)},
      {35, 0, false, std::nullopt},    {97, 0, false, std::nullopt},
      {24, 1, false, continental(0)},  {108, -1, false, continental(60)},
      {12, 5, false, continental(0)},   // octave clamps to +2
      {60, -7, false, continental(0)},  // octave clamps to -2
      {36, 0, true, bass(0)},          {47, 0, true, bass(11)},
      {48, 0, true, compact(0)},       {96, 0, true, compact(48)},
      {35, 0, true, std::nullopt},     {97, 0, true, std::nullopt},
      {12, 2, true, bass(0)},          {23, 2, true, bass(11)},
      {24, 2, true, compact(0)},       {0, 0, true, std::nullopt},
      {127, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "note " << c.note << " octave " << c.octave
                                    << (c.compact ? " compact" : " continental"));
    EXPECT_EQ(NoteRouting::key_for(static_cast<std::uint8_t>(c.note), c.octave, c.compact), c.key);
  }
}

class NoteRoutingTest : public ::testing::Test {
 protected:
  NoteRouting routing;
  HeldKeySet held;
};

TEST_F(NoteRoutingTest, RepressingAHeldNoteLiftsItsKeyFirst) {
  const auto first = routing.press(60, 0, false, held);
  // An empty result means the note reaches no key; an empty lift inside a result means there is
  // nothing to let go first.
  ASSERT_TRUE(first);
  EXPECT_EQ(first->lift, std::nullopt);
  EXPECT_EQ(first->press, continental(24));
  EXPECT_TRUE(held.contains(60));

  const auto again = routing.press(60, 0, false, held);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->lift, continental(24));
  EXPECT_EQ(again->press, continental(24));
  EXPECT_TRUE(held.contains(60));

  // One release ends the note however often it was pressed: presses are not counted.
  EXPECT_EQ(routing.release(60, held), continental(24));
  EXPECT_FALSE(held.contains(60));
  EXPECT_FALSE(routing.route(60).in_use());
}

TEST_F(NoteRoutingTest, AKeyReachedByTwoNotesStaysDownUntilBothRelease) {
  routing.press(60, 0, false, held);                      // row 24
  const auto other = routing.press(72, -1, false, held);  // also row 24
  ASSERT_TRUE(other);
  EXPECT_EQ(other->lift, std::nullopt);
  EXPECT_EQ(other->press, continental(24));

  // Re-pressing one of them does not lift the key the other still holds.
  const auto again = routing.press(60, 0, false, held);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->lift, std::nullopt);

  // Note 72 still holds row 24, so this release clears only note 60's own route and held bit.
  EXPECT_EQ(routing.release(60, held), std::nullopt);
  EXPECT_FALSE(held.contains(60));
  EXPECT_TRUE(held.contains(72));
  EXPECT_EQ(routing.release(72, held), continental(24));
}

TEST_F(NoteRoutingTest, AReleaseLiftsTheKeyItsPressWentTo) {
  routing.press(40, 0, true, held);  // Compact bass row 4
  // The octave changes while the note is held: the release still lifts bass row 4.
  EXPECT_EQ(routing.release(40, held), bass(4));
}

TEST_F(NoteRoutingTest, NotesOutsideEveryKeyboardTouchNothing) {
  routing.press(100, -1, false, held);  // row 52
  ASSERT_TRUE(held.contains(100));
  // At octave 0 the row would be 64, past 60. The failed press must leave the earlier route alone,
  // or the release of note 100 could no longer lift row 52.
  EXPECT_EQ(routing.press(100, 0, false, held), std::nullopt);  // 100 is beyond the manual
  EXPECT_TRUE(held.contains(100));
  EXPECT_TRUE(routing.route(100).in_use());
  EXPECT_EQ(routing.route(100).key(), continental(52));

  EXPECT_EQ(routing.press(200, -2, false, held), std::nullopt);
  EXPECT_EQ(routing.release(200, held), std::nullopt);
}

TEST_F(NoteRoutingTest, ReleasingAnUnroutedNoteOnlyClearsItsHeldBit) {
  held.set(50);
  EXPECT_EQ(routing.release(50, held), std::nullopt);
  EXPECT_FALSE(held.contains(50));
}

TEST_F(NoteRoutingTest, FreeAllClearsRoutedNotesOnly) {
  routing.press(40, 0, false, held);
  routing.press(90, 0, false, held);
  held.set(10);  // a bit with no route behind it
  // Works from the routes, not from the held set, so bit 10 survives; a caller that wants the
  // whole set empty has to clear it as well.
  routing.free_all(held);
  EXPECT_FALSE(held.contains(40));
  EXPECT_FALSE(held.contains(90));
  EXPECT_TRUE(held.contains(10));
  EXPECT_FALSE(routing.route(40).in_use());
  // Freed routes lift nothing on a later release.
  EXPECT_EQ(routing.release(40, held), std::nullopt);
}

}  // namespace
}  // namespace quarvent
