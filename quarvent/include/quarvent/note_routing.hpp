#pragma once
// Where each note number went (keyboard and row), kept until its release so that the
// release lifts the key its press put down. Audio thread only.

#include <array>
#include <cstdint>
#include <optional>

#include "quarvent/held_key_set.hpp"

namespace quarvent {

// One key of the organ engine's three keyboards.
struct KeyAddress {
  static constexpr std::uint8_t k_continental = 0;
  static constexpr std::uint8_t k_compact = 1;  // the Compact manual or its manual bass

  std::uint8_t keyboard = k_continental;
  bool bass = false;     // the Compact's manual bass
  std::uint8_t row = 0;  // Continental 0..60, Compact manual 0..48, bass 0..11

  bool operator==(const KeyAddress&) const = default;
};

// The route of one note number; free when keyboard is k_free.
struct NoteRoute {
  static constexpr std::uint8_t k_free = 2;

  std::uint8_t keyboard = k_free;
  bool bass = false;
  std::uint64_t row = 0;

  bool in_use() const noexcept { return keyboard != k_free; }
  KeyAddress key() const noexcept {
    return KeyAddress{keyboard, bass, static_cast<std::uint8_t>(row)};
  }
};

class NoteRouting {
 public:
  static constexpr int k_lowest_key = 36;  // Continental manual and Compact bass
  static constexpr int k_continental_keys = 61;
  static constexpr int k_compact_lowest_key = 48;  // Compact manual
  static constexpr int k_compact_keys = 49;
  static constexpr int k_bass_keys = 12;

  // What the plug-in object must do to the engine for one press: lift a key (the
  // note's earlier route, when no other note holds that key), then press a key.
  struct Press {
    std::optional<KeyAddress> lift;
    KeyAddress press;
  };

  // The key a note reaches with the octave shift (clamped to -2..2) on one model;
  // none when it lies outside every keyboard of that model.
  static std::optional<KeyAddress> key_for(std::uint8_t note, int octave, bool compact) noexcept;

  // A press: frees the note's old route, clears and then sets its held bit, records
  // the new route. Nothing at all (not even the held bit) for notes above 127 or
  // notes outside every keyboard.
  std::optional<Press> press(std::uint8_t note, int octave, bool compact,
                             HeldKeySet& held) noexcept;
  // A release: frees the route and clears the held bit (also when the route was
  // free); returns the key to lift when no other note holds it.
  std::optional<KeyAddress> release(std::uint8_t note, HeldKeySet& held) noexcept;
  // Frees every route in use, in note order, clearing its held bit; lifts nothing
  // (the caller releases whole keyboards).
  void free_all(HeldKeySet& held) noexcept;

  const NoteRoute& route(std::uint8_t note) const noexcept { return routes_[note & 127]; }

 private:
  // Frees the note's route; the key to lift when no other route holds it.
  std::optional<KeyAddress> free_route(std::uint8_t note) noexcept;

  std::array<NoteRoute, 128> routes_{};
};

}  // namespace quarvent
