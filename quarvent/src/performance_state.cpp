/*
 * Turns incoming note and controller events into note actions for the caller to carry out, and
 * keeps the performance controls between events. Notes, chokes and the pedal yield actions;
 * pressure, bend, wheel, breath and expression only update a stored value and yield none. A
 * released note passes through release_range, which either lets it go at once or, while the pedal
 * is down and set to hold notes, records it in the sustained set. Lifting the pedal hands that set
 * back for release.
 */
#include "quarvent/performance_state.hpp"

#include <algorithm>

namespace quarvent {

namespace {

constexpr std::uint8_t k_all_first = 0;
constexpr std::uint8_t k_all_last = 127;

// Clamps into lo..hi; a value that is not a number becomes 0.
float clamp_or_zero(float value, float lo, float hi) noexcept {
  // Only a NaN differs from itself. It needs this test because std::clamp would return it
  // unchanged, and it would then stay in the stored control value.
  return value == value ? std::clamp(value, lo, hi) : 0.0f;
}

float unit_clamp(float value) noexcept {
  return clamp_or_zero(value, 0.0f, 1.0f);
}

}  // namespace

NoteActionIter PerformanceState::handle_event(const plugkit::NoteEvent& event) noexcept {
  using Kind = plugkit::NoteEvent::Kind;
  // A note number beyond 0..127 becomes 255, which no keyboard or note set takes.
  const std::optional<std::uint8_t> note =
      event.has_note() ? std::optional<std::uint8_t>(event.note < 128 ? event.note : 255)
                       : std::nullopt;
  switch (event.kind) {
    case Kind::note_on:
      return note_on(note, event.velocity);
    case Kind::note_off:
      return note_off(note);
    case Kind::choke:
      return choke(note);
    case Kind::channel_pressure:
      channel_pressure(event.value);
      return {};
    case Kind::pitch_bend:
      pitch_bend_change(event.value);
      return {};
    case Kind::midi_cc:
      return midi_cc(event.cc, event.value);
  }
  return {};
}

// Forgets the held notes without producing any release action, so the caller has to silence notes
// that are still sounding by other means.
void PerformanceState::clear_sustain() noexcept {
  sustained.clear();
  pedal_down = false;
  pedal_latch = false;
}

NoteActionIter PerformanceState::note_on(std::optional<std::uint8_t> note,
                                         float velocity) noexcept {
  if (!note) return {};
  // A note-on with velocity 0 counts as a release, as is usual in MIDI, and so follows the pedal
  // rules too.
  if (velocity > 0.0f) {
    // The key is down again, so lifting the pedal must no longer release it.
    sustained.erase(*note);
    return NoteActionIter::single(NoteAction::make(NoteActionKind::NoteOn, *note, velocity));
  }
  return release_range(*note, *note);
}

NoteActionIter PerformanceState::note_off(std::optional<std::uint8_t> note) noexcept {
  // A release without a note number applies to the whole range 0 to 127.
  return note ? release_range(*note, *note) : release_range(k_all_first, k_all_last);
}

NoteActionIter PerformanceState::choke(std::optional<std::uint8_t> note) noexcept {
  const std::uint8_t first = note.value_or(k_all_first);
  const std::uint8_t last = note.value_or(k_all_last);
  // A choke ignores the pedal and cuts the sound at once; the notes also leave the sustained set,
  // or lifting the pedal would release them a second time.
  sustained.erase_range(first, last);
  return NoteActionIter::sound_off_range(first, last);
}

void PerformanceState::channel_pressure(float value) noexcept {
  pressure = unit_clamp(value);
}

void PerformanceState::pitch_bend_change(float value) noexcept {
  // Maps 0..1 to -1..1 with the centre at 0.5: 0.75 becomes 0.5.
  pitch_bend = clamp_or_zero(2.0f * value - 1.0f, -1.0f, 1.0f);
}

NoteActionIter PerformanceState::midi_cc(std::uint8_t cc, float value) noexcept {
  switch (cc) {
    case plugkit::NoteEvent::cc_mod_wheel:
      mod_wheel = unit_clamp(value);
      return {};
    case plugkit::NoteEvent::cc_breath:
      breath = unit_clamp(value);
      return {};
    case plugkit::NoteEvent::cc_expression:
      expression = unit_clamp(value);
      return {};
    case plugkit::NoteEvent::cc_sustain:
      return sustain_pedal(value);
    case plugkit::NoteEvent::cc_all_sound_off:
      sustained.clear();
      return NoteActionIter::sound_off_range(k_all_first, k_all_last);
    case plugkit::NoteEvent::cc_all_notes_off:
      sustained.clear();
      // Calls the iterator's function, not the member of the same name, so the release happens
      // even while the pedal is down.
      return NoteActionIter::release_range(k_all_first, k_all_last);
    default:
      return {};
  }
}

NoteActionIter PerformanceState::release_range(std::uint8_t first, std::uint8_t last) noexcept {
  if (pedal_down && pedal_holds_notes) {
    // The whole range is recorded whether or not its notes are sounding, so a later pedal release
    // can include notes that were never struck.
    sustained.insert_range(first, last);
    return {};
  }
  return NoteActionIter::release_range(first, last);
}

// The latch flips only when the pedal goes from up to down. Values 0.9, 0.9, 0 flip it once: the
// repeat just reports state 1, and the 0 releases the held notes.
NoteActionIter PerformanceState::sustain_pedal(float value) noexcept {
  const bool down = value >= 0.5f;
  if (!pedal_down) {
    if (down) {
      pedal_latch = !pedal_latch;
      pedal_down = true;
    }
    return NoteActionIter::single(NoteAction::make(NoteActionKind::PedalState, down ? 1 : 0));
  }
  if (down) return NoteActionIter::single(NoteAction::make(NoteActionKind::PedalState, 1));
  pedal_down = false;
  // Copied before clearing, since the returned action still needs the notes.
  const NoteBits held = sustained;
  sustained.clear();
  return NoteActionIter::pedal_release(held);
}

}  // namespace quarvent
