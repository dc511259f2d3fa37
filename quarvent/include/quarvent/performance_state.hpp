#pragma once
// Controller state of the player: sustained notes, pitch bend, mod wheel, pressure,
// breath, expression and the sustain pedal. Audio thread only.

#include <cstdint>
#include <optional>

#include "plugkit/note_event.hpp"
#include "quarvent/note_action_iter.hpp"
#include "quarvent/note_bits.hpp"

namespace quarvent {

struct PerformanceState {
  NoteBits sustained;             // notes released while the pedal held them
  float pitch_bend = 0.0f;        // -1..1; stored, read by nothing else
  float mod_wheel = 0.0f;         // CC 1, 0..1
  float pressure = 0.0f;          // channel pressure, 0..1; stored only
  float breath = 0.0f;            // CC 2, 0..1; stored only
  float expression = 1.0f;        // CC 11, 0..1: the swell pedal
  bool pedal_down = false;        // CC 64 at or above 0.5
  bool pedal_latch = false;       // toggles at every press of the sustain pedal
  bool pedal_holds_notes = true;  // copy of the "pedal_hold" parameter, refreshed every block

  // Plug-in reset: sustained set emptied, pedal and latch up. Controller values stay.
  void clear_sustain() noexcept;

  // Applies one event of the block's queue; kinds without a meaning here do nothing.
  NoteActionIter handle_event(const plugkit::NoteEvent& event) noexcept;

  // One host event each. A missing note means every note (0..127) where the event
  // allows it, and no action for a note on. Values are clamped to their ranges.
  NoteActionIter note_on(std::optional<std::uint8_t> note, float velocity) noexcept;
  NoteActionIter note_off(std::optional<std::uint8_t> note) noexcept;
  NoteActionIter choke(std::optional<std::uint8_t> note) noexcept;
  void channel_pressure(float value) noexcept;
  // value 0..1 as the framework gives it; 0.5 is the centre.
  void pitch_bend_change(float value) noexcept;
  // A MIDI controller with its value 0..1.
  NoteActionIter midi_cc(std::uint8_t cc, float value) noexcept;

  // The note-off rule: while the pedal is down and holds notes the range joins the
  // sustained set and nothing sounds; otherwise a release of first..last.
  NoteActionIter release_range(std::uint8_t first, std::uint8_t last) noexcept;

 private:
  NoteActionIter sustain_pedal(float value) noexcept;
};

}  // namespace quarvent
