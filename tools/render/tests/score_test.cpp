// The score read from Standard MIDI File bytes: a whole file gives its channel messages in
// time, a damaged one is refused before the MIDI library reads it.

#include "score.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace {

// A format 0 file, 96 ticks per quarter note, with one track of `events` (delta times included)
// and its end marker.
std::vector<std::uint8_t> one_track_file(std::vector<std::uint8_t> events) {
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0,  0,   0,   6,   0,
                                    0,   0,   1,   0,   96, 'M', 'T', 'r', 'k'};
  const auto size = static_cast<std::uint32_t>(events.size());
  for (const int shift : {24, 16, 8, 0}) file.push_back(static_cast<std::uint8_t>(size >> shift));
  file.insert(file.end(), events.begin(), events.end());
  return file;
}

TEST(Score, ReadsTheChannelMessagesOfAWholeFile) {
  // A note with running status for its release, a SysEx and a meta event in between.
  const std::vector<std::uint8_t> events = {0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x03, 0x7E,
                                            0x01, 0xF7, 0x00, 0xFF, 0x01, 0x01, 'x',  0x00,
                                            0xB0, 0x40, 0x7F, 0x60, 0x80, 0x3C, 0x00};
  const auto result = render::read_midi_bytes(one_track_file(events), 48000.0);
  const render::Score* score = std::get_if<render::Score>(&result);
  ASSERT_NE(score, nullptr) << std::get<std::string>(result);
  ASSERT_EQ(score->events.size(), 3u);
  EXPECT_EQ(score->events[0].midi[0], 0x90);
  EXPECT_EQ(score->events[1].midi[0], 0xB0);
  EXPECT_EQ(score->events[2].midi[0], 0x80);
  // Half a second at 120 BPM.
  EXPECT_EQ(score->events[2].sample, 24000u);
}

TEST(Score, RefusesBytesThatAreNoWholeMidiFile) {
  std::vector<std::uint8_t> cut_track = one_track_file({0x00, 0x90, 0x3C, 0x64});
  cut_track.resize(cut_track.size() - 3);
  std::vector<std::uint8_t> cut_header = one_track_file({});
  cut_header.resize(cut_header.size() - 10);
  std::vector<std::uint8_t> short_tail = one_track_file({});
  short_tail.insert(short_tail.end(), {'M', 'T', 'r', 'k', 0});
  std::vector<std::uint8_t> track_without_end = one_track_file({0x00, 0x90, 0x3C, 0x64});
  track_without_end.resize(track_without_end.size() - 4);
  track_without_end[21] -= 4;
  std::vector<std::uint8_t> end_then_note = one_track_file({});
  end_then_note.insert(end_then_note.end(), {0x00, 0x90, 0x3C, 0x64});
  end_then_note[21] += 4;
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"header type only", {'M', 'T', 'h', 'd'}},
      {"another format", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}},
      {"track shorter than its length", cut_track},
      {"header chunk cut", cut_header},
      {"chunk header cut", short_tail},
      // Running status takes the next byte as data whatever it is.
      {"status byte as data", one_track_file({0x00, 0xE0, 0x00, 0x40, 0x00, 0x10, 0x90})},
      {"running status first", one_track_file({0x00, 0x3C, 0x64})},
      {"running status after a meta event",
       one_track_file({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00})},
      {"SysEx escape", one_track_file({0x00, 0xF7, 0x01, 0x7F})},
      {"system message", one_track_file({0x00, 0xF2, 0x00, 0x00})},
      {"five-byte delta time", one_track_file({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64})},
      {"meta event past the track", one_track_file({0x00, 0xFF, 0x01, 0x40, 'x'})},
      {"SysEx past the track", one_track_file({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01})},
      {"meta type above 127", one_track_file({0x00, 0xFF, 0x90, 0x00})},
      {"track without its end", track_without_end},
      {"event after the end", end_then_note},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = render::read_midi_bytes(c.bytes, 48000.0);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_FALSE(std::get<std::string>(result).empty());
  }
}

// Every note of the demo phrase lands on a key of its model: the Continental's manual, or the
// Compact's manual and its manual bass, whose bass line it plays.
TEST(Score, DemoPhraseKeepsToTheKeysOfItsModel) {
  struct Case {
    const char* name;
    render::DemoModel model;
    int lowest, highest;  // the keys the model plays
    int bass_below;       // notes under this one play the manual bass (0: none)
  };
  const Case cases[] = {
      {"continental", render::DemoModel::Continental, 36, 96, 0},
      {"compact", render::DemoModel::Compact, 36, 96, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const render::Score score = render::demo_phrase(c.model, 48000.0);
    int notes = 0, bass = 0;
    for (const render::TimedEvent& e : score.events) {
      if ((e.midi[0] & 0xF0) != 0x90 || e.midi[2] == 0) continue;
      ++notes;
      EXPECT_GE(e.midi[1], c.lowest);
      EXPECT_LE(e.midi[1], c.highest);
      bass += e.midi[1] < c.bass_below ? 1 : 0;
    }
    EXPECT_EQ(notes, 4 * 3 + 16 + 4);  // chords, melody, bass line
    EXPECT_EQ(bass, c.bass_below != 0 ? 4 : 0);
  }
}

}  // namespace
