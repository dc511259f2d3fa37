#pragma once
// Note and controller events as a host delivers them within a block, for tests that drive the
// plug-in object. Test thread only.

#include <cstdint>

#include <plugkit/note_event.hpp>

namespace test_support {

inline plugkit::NoteEvent note_on(std::uint32_t at, int note, float velocity = 1.0f) {
  plugkit::NoteEvent e;
  e.timing = at;
  e.kind = plugkit::NoteEvent::Kind::note_on;
  e.note = static_cast<std::int16_t>(note);
  e.velocity = velocity;
  return e;
}

inline plugkit::NoteEvent note_off(std::uint32_t at, int note) {
  plugkit::NoteEvent e = note_on(at, note, 0.0f);
  e.kind = plugkit::NoteEvent::Kind::note_off;
  return e;
}

// A controller event of `kind` (MIDI CC `number`, pitch bend, ...) with its 0..1 value.
inline plugkit::NoteEvent controller(std::uint32_t at, plugkit::NoteEvent::Kind kind, float value,
                                     std::uint8_t number = 0) {
  plugkit::NoteEvent e;
  e.timing = at;
  e.kind = kind;
  e.cc = number;
  e.value = value;
  return e;
}

inline plugkit::NoteEvent cc(std::uint32_t at, std::uint8_t number, float value) {
  return controller(at, plugkit::NoteEvent::Kind::midi_cc, value, number);
}

}  // namespace test_support
