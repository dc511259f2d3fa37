/*
 * Produces the note actions that follow from one event, one at a time and without building a list.
 * A factory method picks the form and its state; the caller then calls next() until it returns
 * End, and further calls keep returning End.
 */
#include "quarvent/note_action_iter.hpp"

namespace quarvent {

NoteActionIter NoteActionIter::single(NoteAction action) noexcept {
  NoteActionIter it;
  it.single_ = action;
  return it;
}

NoteActionIter NoteActionIter::release_range(std::uint8_t first, std::uint8_t last) noexcept {
  NoteActionIter it;
  it.form_ = Form::ReleaseRange;
  it.next_note_ = first;
  it.last_note_ = last;
  // A reversed range is empty: the first call already returns End.
  it.done_ = first > last;
  return it;
}

NoteActionIter NoteActionIter::sound_off_range(std::uint8_t first, std::uint8_t last) noexcept {
  NoteActionIter it = release_range(first, last);
  it.form_ = Form::SoundOffRange;
  return it;
}

NoteActionIter NoteActionIter::pedal_release(const NoteBits& notes) noexcept {
  NoteActionIter it;
  it.form_ = Form::PedalRelease;
  // The pedal's own action comes before the releases: with notes 60 and 64 the sequence is
  // PedalState 0, Release 60, Release 64, End.
  it.pedal_up_pending_ = true;
  it.notes_ = notes;
  return it;
}

NoteAction NoteActionIter::next() noexcept {
  switch (form_) {
    case Form::Single: {
      const NoteAction action = single_;
      single_ = NoteAction::end();
      return action;
    }
    case Form::ReleaseRange:
    case Form::SoundOffRange: {
      if (done_) return NoteAction::end();
      const std::uint8_t note = next_note_;
      // Stopping on equality instead of counting past the last note keeps the 8-bit counter from
      // wrapping when the range ends at 255.
      if (next_note_ == last_note_) {
        done_ = true;
      } else {
        ++next_note_;
      }
      return NoteAction::make(
          form_ == Form::ReleaseRange ? NoteActionKind::Release : NoteActionKind::SoundOff, note);
    }
    case Form::PedalRelease: {
      if (pedal_up_pending_) {
        pedal_up_pending_ = false;
        return NoteAction::make(NoteActionKind::PedalState, 0);
      }
      for (unsigned n = 0; n < 128; ++n) {
        const auto note = static_cast<std::uint8_t>(n);
        if (notes_.contains(note)) {
          // Erasing from the iterator's own copy lets each call search from 0 again and find the
          // next higher note.
          notes_.erase(note);
          return NoteAction::make(NoteActionKind::Release, note);
        }
      }
      return NoteAction::end();
    }
  }
  return NoteAction::end();
}

}  // namespace quarvent
