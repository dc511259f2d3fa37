#pragma once
// A Standard MIDI File's bytes read as what a render plays: the channel messages of every
// track, merged, the tempo changes and the song's end, at their times in seconds. Untrusted
// input; main thread.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace render {

struct MidiFileEvent {
  double seconds = 0.0;
  std::uint8_t bytes[3] = {0, 0, 0};  // a channel message; data bytes it lacks are 0
};

struct MidiFileTempo {
  double seconds = 0.0;
  double bpm = 120.0;
};

struct MidiFileContent {
  std::vector<MidiFileEvent> events;  // in time order; at the same time, in track order
  std::vector<MidiFileTempo> tempos;  // in time order
  // The latest end-of-track event of any track: the song lasts to there, past its last note when
  // its last bar holds rests. No event comes after it.
  double end_seconds = 0.0;
};

// Reads a file of format 0 or 1, timed in ticks per quarter note through its tempo changes or in
// SMPTE frames. A file is refused, with the reason, unless it opens with a header chunk, is a
// sequence of whole chunks holding exactly the tracks its header names, and every track is a
// sequence of whole events ending with the end-of-track event: delta times of at most four
// bytes, channel messages with 7-bit data (running status only after a channel message), meta
// events (types 0..127; a tempo of three bytes and not zero) and SysEx messages and escapes
// (F0, F7), which are skipped. Other system messages do not belong in a file. Chunks of other
// types are skipped.
std::variant<MidiFileContent, std::string> read_midi_file_content(
    std::span<const std::uint8_t> bytes);

}  // namespace render
