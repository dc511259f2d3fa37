/*
 * Feeds scripted presses and releases to a ComputerKeyboard and compares the packed note word each
 * one returns, or its absence, with words built by the local helpers. The keyboard keeps an octave
 * and the notes still held, so the order of the steps matters. The last test reads the octave back
 * through key_labels.
 */
#include "sigwork/computer_keyboard.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using sigwork::ComputerKeyboard;

// Puts the note in bits 8 to 15 and the bits of the float 0.7 in the upper 32; the low byte stays
// 0, where a release has 1. The float's bits are widened first, as shifting a 32-bit value by 32
// is undefined.
std::uint64_t press(std::uint8_t note) {
  return static_cast<std::uint64_t>(note) << 8 |
         static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(0.7f)) << 32;
}
std::uint64_t release(std::uint8_t note) {
  return static_cast<std::uint64_t>(note) << 8 | 1;
}

// One step: press (+) or release (-) a key, and the word it should give (0 = none).
struct Step {
  char sign;
  char32_t key;
  std::uint64_t word;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(ComputerKeyboard, PressesAndReleasesGiveTheNotesTheirKeysSent) {
  // The expected notes are 12 * (octave + 1) plus the key's semitone: at octave 8 the quote key
  // gives 108 + 17 = 125. Four steps up from octave 4 reach 8, so a fifth must change nothing.
  const Case cases[] = {
      {"a at octave 4 is middle C, once",
       {{'+', U'a', press(60)}, {'+', U'a', 0}, {'-', U'a', release(60)}, {'-', U'a', 0}}},
      {"octave up while held releases the old note",
       {{'+', U'a', press(60)}, {'+', U'x', 0}, {'-', U'a', release(60)}, {'+', U'a', press(72)}}},
      {"top key at the top octave",
       {{'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'\'', press(125)}}},
      {"the octave stops at 8",
       {{'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'x', 0},
        {'+', U'a', press(108)}}},
      {"the octave stops at 0",
       {{'+', U'z', 0},
        {'+', U'z', 0},
        {'+', U'z', 0},
        {'+', U'z', 0},
        {'+', U'z', 0},
        {'+', U'a', press(12)},
        {'+', U'w', press(13)}}},
      {"black and white keys by semitone",
       {{'+', U'w', press(61)},
        {'+', U'k', press(72)},
        {'+', U';', press(76)},
        {'-', U'k', release(72)}}},
      {"upper case and other keys have no slot",
       {{'+', U'A', 0}, {'+', U'q', 0}, {'-', U'z', 0}, {'-', U'x', 0}, {'-', U'd', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputerKeyboard keys;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(std::string(1, s.sign) + static_cast<char>(s.key));
      const std::optional<std::uint64_t> word =
          s.sign == '+' ? keys.press(s.key) : keys.release(s.key);
      // No result counts as 0, which cannot hide a real word: a press carries the bits of 0.7f and
      // a release has its lowest bit set.
      EXPECT_EQ(word.value_or(0), s.word);
    }
  }
}

TEST(ComputerKeyboard, ReleaseAllLiftsEveryHeldKeyInSlotOrderOnce) {
  ComputerKeyboard keys;
  EXPECT_TRUE(keys.release_all().empty());
  keys.press(U'l');
  keys.press(U'a');
  keys.press(U'x');
  keys.press(U'e');
  // The octave rose before U'e' went down, so it holds 72 + 3 = 75 while U'l' holds 60 + 14 = 74.
  // Slot order therefore differs from both press order and note order.
  EXPECT_EQ(keys.release_all(),
            (std::vector<std::uint64_t>{release(60), release(75), release(74)}));
  EXPECT_TRUE(keys.release_all().empty());
  EXPECT_FALSE(keys.release(U'a'));
}

TEST(ComputerKeyboard, LabelsFollowTheOctave) {
  std::optional<ComputerKeyboard> keys;
  EXPECT_TRUE(sigwork::key_labels(keys).empty());
  keys.emplace();
  keys->press(U'z');
  const std::vector<sigwork::KeyLabel> labels = sigwork::key_labels(keys);
  ASSERT_EQ(labels.size(), 18u);
  // One U'z' takes octave 4 down to 3, so the first key is at 12 * 4 = 48.
  EXPECT_EQ(labels.front(), (sigwork::KeyLabel{48, U'A'}));
  EXPECT_EQ(labels[1], (sigwork::KeyLabel{49, U'W'}));
  EXPECT_EQ(labels[16], (sigwork::KeyLabel{64, U';'}));
  EXPECT_EQ(labels.back(), (sigwork::KeyLabel{65, U'\''}));
}

}  // namespace
