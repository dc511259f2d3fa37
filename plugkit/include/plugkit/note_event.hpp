// One host note or MIDI event of a block, decoded from CLAP or VST3 into one form.
// Plain value; written by the wrapper and read by the plug-in on the audio thread.
#pragma once

#include <cstdint>

namespace plugkit {

struct NoteEvent {
  enum class Kind : std::uint8_t {
    note_on,
    note_off,
    // Stop the note (or every note) at once, without release.
    choke,
    channel_pressure,
    pitch_bend,
    midi_cc,
  };

  // MIDI controller numbers with a meaning of their own.
  static constexpr std::uint8_t cc_mod_wheel = 1;
  static constexpr std::uint8_t cc_breath = 2;
  static constexpr std::uint8_t cc_expression = 11;
  static constexpr std::uint8_t cc_sustain = 64;
  static constexpr std::uint8_t cc_all_sound_off = 120;
  static constexpr std::uint8_t cc_all_notes_off = 123;

  // Sample index within the block; the queue clamps it into the block.
  std::uint32_t timing = 0;
  Kind kind = Kind::note_on;
  // MIDI channel 0..15.
  std::uint8_t channel = 0;
  // Controller number of a midi_cc event, 0..127.
  std::uint8_t cc = 0;
  // Note number 0..127 of note events, or -1 when the event names no note (every note).
  std::int16_t note = -1;
  // The host's note id, or -1.
  std::int32_t note_id = -1;
  // Note on/off velocity, 0..1.
  float velocity = 0.0f;
  // Channel pressure 0..1, pitch bend 0..1 (0.5 = centre), controller value 0..1.
  float value = 0.0f;

  bool has_note() const noexcept { return note >= 0; }
};

// Whether the event ends notes: a note-off or choke, all notes or all sound off, or the sustain
// pedal going up (below half way: 63 of 127 and under, as MIDI has it). Such an event must reach
// the plug-in, or a key the host released sounds on.
constexpr bool releases_notes(const NoteEvent& event) noexcept {
  switch (event.kind) {
    case NoteEvent::Kind::note_off:
    case NoteEvent::Kind::choke:
      return true;
    case NoteEvent::Kind::midi_cc:
      return event.cc == NoteEvent::cc_all_notes_off || event.cc == NoteEvent::cc_all_sound_off ||
             (event.cc == NoteEvent::cc_sustain && event.value < 0.5f);
    default:
      return false;
  }
}

}  // namespace plugkit
