#pragma once
// The short sequence of note actions that one host event produces (press, release,
// sound off, pedal state), yielded one word at a time. Audio thread; no allocation.

#include <bit>
#include <cstdint>

#include "quarvent/note_bits.hpp"

namespace quarvent {

enum class NoteActionKind : std::uint8_t {
  NoteOn = 0,
  Release = 1,
  SoundOff = 2,
  PedalState = 3,
  End = 255,
};

// One action word: byte 0 the kind, byte 1 the note (or the pedal-down flag for a
// pedal state), bytes 4..7 the velocity as f32 (note on only).
class NoteAction {
 public:
  static constexpr NoteAction make(NoteActionKind kind, std::uint8_t byte1,
                                   float velocity = 0.0f) noexcept {
    return NoteAction{static_cast<std::uint64_t>(kind) | static_cast<std::uint64_t>(byte1) << 8 |
                      static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(velocity)) << 32};
  }
  static constexpr NoteAction end() noexcept { return make(NoteActionKind::End, 0); }
  static constexpr NoteAction from_word(std::uint64_t word) noexcept { return NoteAction{word}; }

  constexpr std::uint64_t word() const noexcept { return word_; }
  constexpr NoteActionKind kind() const noexcept {
    return static_cast<NoteActionKind>(word_ & 0xFF);
  }
  constexpr std::uint8_t note() const noexcept { return static_cast<std::uint8_t>(word_ >> 8); }
  constexpr bool pedal_down() const noexcept { return note() != 0; }
  constexpr float velocity() const noexcept {
    return std::bit_cast<float>(static_cast<std::uint32_t>(word_ >> 32));
  }
  constexpr bool operator==(const NoteAction&) const = default;

 private:
  explicit constexpr NoteAction(std::uint64_t word) noexcept : word_(word) {}
  std::uint64_t word_ = 0xFF;
};

class NoteActionIter {
 public:
  // No action at all: yields the end word at once.
  NoteActionIter() noexcept = default;
  // One action, yielded once.
  static NoteActionIter single(NoteAction action) noexcept;
  // A release (or sound off) for every note first..last inclusive, ascending; nothing
  // when first > last.
  static NoteActionIter release_range(std::uint8_t first, std::uint8_t last) noexcept;
  static NoteActionIter sound_off_range(std::uint8_t first, std::uint8_t last) noexcept;
  // A pedal state (up), then a release for each note of the set, lowest first.
  static NoteActionIter pedal_release(const NoteBits& notes) noexcept;

  // The next action; the end word once exhausted, and again on every further call.
  NoteAction next() noexcept;

 private:
  enum class Form : std::uint8_t { Single, ReleaseRange, SoundOffRange, PedalRelease };

  Form form_ = Form::Single;
  NoteAction single_ = NoteAction::end();
  std::uint8_t next_note_ = 0;
  std::uint8_t last_note_ = 0;
  bool done_ = true;
  bool pedal_up_pending_ = false;
  NoteBits notes_;
};

}  // namespace quarvent
