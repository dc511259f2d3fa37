#pragma once
// What a render plays: MIDI events and tempo changes at sample positions,
// from a Standard MIDI File or the built-in demo phrase. Main thread.

#include "clap_host.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace render {

struct TempoChange {
  std::uint64_t sample = 0;
  double bpm = 120.0;
};

struct Score {
  std::vector<TimedEvent> events;      // sorted by sample
  std::vector<TempoChange> tempo_map;  // sorted by sample; empty means no tempo given
  // Samples up to the song's end: a file's latest end of track, the demo phrase's last event.
  std::uint64_t length = 0;

  // The tempo at `sample`: the last change at or before it, 120 BPM before the first. The map is
  // walked from `next_change` (0 at first, then as this leaves it), as a render's events are, so
  // `sample` must not go back; a render's blocks then cost the same whatever the map's length.
  // No allocation.
  double tempo_at(std::uint64_t sample, std::size_t& next_change) const;
};

// Reads every track of a Standard MIDI File from its bytes in memory
// (untrusted), merged, with the tempo map applied; the error names no file.
std::variant<Score, std::string> read_midi_bytes(std::span<const std::uint8_t> bytes,
                                                 double sample_rate);

enum class DemoModel { Continental, Compact };

// A short phrase with chords, a melody, the sustain pedal, mod wheel and
// expression moves, written for the chosen model's keyboard range.
Score demo_phrase(DemoModel model, double sample_rate);

}  // namespace render
