// The score read from Standard MIDI File bytes: a whole file gives its channel messages in
// time, a damaged one is refused with the reason.

#include "score.hpp"

#include "midi_bytes.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

using midi_bytes::Bytes;

// A format 0 file, 96 ticks per quarter note, with one track of `events` (delta times included)
// and its end marker.
Bytes one_track_file(Bytes events) {
  return midi_bytes::file(0, 1, 96, {midi_bytes::track(std::move(events))});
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

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Each note's sample and key, in the score's order.
std::vector<std::pair<std::uint64_t, int>> notes_of(const render::Score& score) {
  std::vector<std::pair<std::uint64_t, int>> notes;
  for (const render::TimedEvent& e : score.events) notes.emplace_back(e.sample, e.midi[1]);
  return notes;
}

// Ticks become seconds through the tempo changes of any track, or straight from SMPTE frames,
// whatever tempo such a file names; every track plays at once, in track order at the same time.
TEST(Score, TimesTheMergedTracksByTheFilesClock) {
  // Tempo meta events: 1,000,000 and 500,000 microseconds a quarter note.
  const Bytes tempo_60 = {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
  const Bytes tempo_120 = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  struct Case {
    const char* label;
    Bytes file;
    std::vector<std::pair<std::uint64_t, int>> notes;  // sample and key, in score order
  };
  const Case cases[] = {
      {"no tempo: 120 BPM", one_track_file({0x60, 0x90, 60, 100}), {{24000, 60}}},
      // 60 BPM for the first quarter, 120 from there: 1 s, then half a second a quarter.
      {"tempo track and note track",
       midi_bytes::file(
           1, 2, 96,
           {midi_bytes::track(join({{0x00}, tempo_60, {0x60}, tempo_120})),
            midi_bytes::track({0x00, 0x90, 60, 100, 0x60, 0x90, 62, 100, 0x60, 0x90, 64, 100})}),
       {{0, 60}, {48000, 62}, {72000, 64}}},
      {"tempo change in the note track",
       midi_bytes::file(1, 2, 96,
                        {midi_bytes::track(join({{0x00}, tempo_60})),
                         midi_bytes::track(join(
                             {{0x60}, tempo_120, {0x00, 0x90, 62, 100, 0x60, 0x90, 64, 100}}))}),
       {{48000, 62}, {72000, 64}}},
      {"same tick: first track first",
       midi_bytes::file(1, 2, 96,
                        {midi_bytes::track({0x60, 0x90, 67, 100}),
                         midi_bytes::track({0x00, 0x90, 48, 100, 0x60, 0x90, 52, 100})}),
       {{0, 48}, {24000, 67}, {24000, 52}}},
      // 25 frames of 40 ticks: 1000 ticks a second; the tempo changes nothing.
      {"SMPTE 25 fps",
       midi_bytes::file(0, 1, 0xE728,
                        {midi_bytes::track(join({{0x00}, tempo_60, {0x64, 0x90, 60, 100}}))}),
       {{4800, 60}}},
      {"SMPTE 24 fps",
       midi_bytes::file(0, 1, 0xE802, {midi_bytes::track({48, 0x90, 60, 100})}),
       {{48000, 60}}},
      {"SMPTE 30 fps",
       midi_bytes::file(0, 1, 0xE250, {midi_bytes::track({0x92, 0x60, 0x90, 60, 100})}),
       {{48000, 60}}},
      // 30 drop-frame runs at 29.97 frames a second: 2997 ticks of 100 a frame take 1 s.
      {"SMPTE 30 drop-frame",
       midi_bytes::file(0, 1, 0xE364, {midi_bytes::track({0x97, 0x35, 0x90, 60, 100})}),
       {{48000, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = render::read_midi_bytes(c.file, 48000.0);
    const render::Score* score = std::get_if<render::Score>(&result);
    ASSERT_NE(score, nullptr) << std::get<std::string>(result);
    EXPECT_EQ(notes_of(*score), c.notes);
    EXPECT_EQ(score->length, c.notes.back().first);
  }
}

TEST(Score, FollowsTheTempoMapItReads) {
  const Bytes file =
      midi_bytes::file(1, 1, 96,
                       {midi_bytes::track({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x60, 0xFF,
                                           0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0x90, 60, 100})});
  const auto result = render::read_midi_bytes(file, 48000.0);
  const render::Score* score = std::get_if<render::Score>(&result);
  ASSERT_NE(score, nullptr) << std::get<std::string>(result);
  ASSERT_EQ(score->tempo_map.size(), 2u);
  EXPECT_EQ(score->tempo_map[1].sample, 48000u);
  std::size_t next_change = 0;
  EXPECT_DOUBLE_EQ(score->tempo_at(47999, next_change), 60.0);
  EXPECT_DOUBLE_EQ(score->tempo_at(48000, next_change), 60e6 / 0x03D090);
}

// The tempo of the last change at or before `sample`, looked for from the map's start.
double tempo_from_the_start(const render::Score& score, std::uint64_t sample) {
  double bpm = 120.0;
  for (const render::TempoChange& change : score.tempo_map) {
    if (change.sample <= sample) bpm = change.bpm;
  }
  return bpm;
}

// Walked block by block, the tempo map gives at each block's start what a search from its start
// gives, whatever the block size: before the first change, at a block's first sample, inside a
// block, several at one sample, and changes far apart.
TEST(Score, TempoWalkedBlockByBlockIsTheTempoFoundFromTheMapsStart) {
  // Gaps in samples between changes, so that some blocks hold many changes and some none.
  constexpr std::uint64_t k_gaps[] = {0, 0, 1, 63, 64, 65, 300, 5000, 0, 7, 511, 513};
  render::Score score;
  std::uint64_t sample = 5;
  for (int i = 0; i < 300; ++i) {
    sample += k_gaps[i % std::size(k_gaps)];
    score.tempo_map.push_back({sample, 40.0 + i % 250});
  }
  const std::uint64_t end = sample + 3000;
  for (const std::uint32_t block : {1u, 5u, 64u, 512u, 4096u}) {
    SCOPED_TRACE(block);
    std::size_t next_change = 0;
    for (std::uint64_t start = 0; start < end; start += block) {
      const double expected = tempo_from_the_start(score, start);
      ASSERT_EQ(score.tempo_at(start, next_change), expected) << "at sample " << start;
    }
  }
  std::size_t next_change = 0;
  EXPECT_EQ(render::Score{}.tempo_at(1000, next_change), 120.0);
}

// SysEx messages and escapes, meta events and chunks of unknown types carry nothing an organ
// plays: they are read past, and the channel messages around them kept.
TEST(Score, SkipsWhatTheOrganDoesNotPlay) {
  struct Case {
    const char* label;
    Bytes file;
  };
  const Case cases[] = {
      {"SysEx escape", one_track_file({0x00, 0xF7, 0x02, 0x7F, 0x7F, 0x00, 0x90, 60, 100})},
      {"SysEx in packets",
       one_track_file({0x00, 0xF0, 0x02, 0x7E, 0x7F, 0x00, 0xF7, 0x02, 0x01, 0xF7, 0x00, 0x90, 60,
                       100})},
      {"long text",
       [] {
         Bytes events = {0x00, 0xFF, 0x01, 0x81, 0x00};  // 128 bytes of text
         events.insert(events.end(), 128, 'x');
         events.insert(events.end(), {0x00, 0x90, 60, 100});
         return one_track_file(events);
       }()},
      {"chunk of another type",
       midi_bytes::file(0, 1, 96,
                        {midi_bytes::chunk("XFIH", {1, 2, 3}),
                         midi_bytes::track({0x00, 0x90, 60, 100})})},
      {"longer header",
       [] {
         Bytes file = midi_bytes::chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB});
         const Bytes track = midi_bytes::track({0x00, 0x90, 60, 100});
         file.insert(file.end(), track.begin(), track.end());
         return file;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = render::read_midi_bytes(c.file, 48000.0);
    const render::Score* score = std::get_if<render::Score>(&result);
    ASSERT_NE(score, nullptr) << std::get<std::string>(result);
    EXPECT_EQ(notes_of(*score), (std::vector<std::pair<std::uint64_t, int>>{{0, 60}}));
  }
}

// A header that names more or fewer tracks than the file holds, or a clock that cannot be, is
// refused with what is wrong.
TEST(Score, RefusesAHeaderThatDoesNotFitTheFile) {
  const Bytes note_track = midi_bytes::track({0x00, 0x90, 60, 100});
  struct Case {
    const char* label;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"one named, none held", midi_bytes::file(0, 1, 96, {}),
       "the header names 1 track but the file holds 0"},
      {"five named, one held", midi_bytes::file(1, 5, 96, {note_track}),
       "the header names 5 tracks but the file holds 1"},
      {"one named, two held", midi_bytes::file(1, 1, 96, {note_track, note_track}),
       "the header names 1 track but the file holds 2"},
      {"none named", midi_bytes::file(1, 0, 96, {}), "the header names no tracks"},
      {"format 0 of two tracks", midi_bytes::file(0, 2, 96, {note_track, note_track}),
       "the header names 2 tracks for a format 0 file"},
      {"format 2", midi_bytes::file(2, 2, 96, {note_track, note_track}),
       "a format 2 file of independent sequences"},
      {"format 3", midi_bytes::file(3, 1, 96, {note_track}), "an unknown MIDI file format, 3"},
      {"zero ticks a quarter", midi_bytes::file(0, 1, 0, {note_track}), "zero ticks"},
      {"SMPTE 23 fps", midi_bytes::file(0, 1, 0xE928, {note_track}), "23 frames per second"},
      {"SMPTE zero ticks a frame", midi_bytes::file(0, 1, 0xE700, {note_track}),
       "zero ticks per frame"},
      {"short tempo", one_track_file({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}),
       "track 1: a tempo event of 2 bytes"},
      {"zero tempo", one_track_file({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}),
       "track 1: a tempo of zero"},
      {"fault in the second track",
       midi_bytes::file(1, 2, 96, {note_track, midi_bytes::track({0x00, 0xF1, 0x00})}),
       "track 2: a system message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = render::read_midi_bytes(c.file, 48000.0);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_NE(std::get<std::string>(result).find(c.reason), std::string::npos)
        << std::get<std::string>(result);
  }
}

// Delta times that add up to more than any render holds still give a score in time order,
// whose length a render can refuse.
TEST(Score, DeltaTimesOfYearsStayInOrder) {
  Bytes events;
  for (int i = 0; i < 30000; ++i)
    events.insert(events.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1});
  // One tick a quarter at the slowest tempo: 16.7 s a tick, 2^28 ticks a delta.
  Bytes slowest = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF};
  slowest.insert(slowest.end(), events.begin(), events.end());
  const auto result = render::read_midi_bytes(
      midi_bytes::file(0, 1, 1, {midi_bytes::track(std::move(slowest))}), 48000.0);
  const render::Score* score = std::get_if<render::Score>(&result);
  ASSERT_NE(score, nullptr) << std::get<std::string>(result);
  ASSERT_EQ(score->events.size(), 30000u);
  for (std::size_t i = 1; i < score->events.size(); ++i) {
    EXPECT_GE(score->events[i].sample, score->events[i - 1].sample);
  }
  EXPECT_GT(score->length, std::uint64_t{1} << 60);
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
