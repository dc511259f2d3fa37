#pragma once
// A plain set of MIDI note numbers 0..127 as two 64-bit words (bit n = note n).
// Owned by one thread at a time; used by the controller state on the audio thread.

#include <cstdint>

namespace quarvent {

struct NoteBits {
  std::uint64_t words[2] = {0, 0};

  // Notes above 127 are not members and are ignored by every operation.
  void insert(std::uint8_t note) noexcept {
    if (note < 128) words[note >> 6] |= std::uint64_t{1} << (note & 63);
  }
  void erase(std::uint8_t note) noexcept {
    if (note < 128) words[note >> 6] &= ~(std::uint64_t{1} << (note & 63));
  }
  // Inserts or erases every note of first..last inclusive (nothing when first > last).
  void insert_range(std::uint8_t first, std::uint8_t last) noexcept {
    for (unsigned n = first; n <= last && n < 128; ++n) insert(static_cast<std::uint8_t>(n));
  }
  void erase_range(std::uint8_t first, std::uint8_t last) noexcept {
    for (unsigned n = first; n <= last && n < 128; ++n) erase(static_cast<std::uint8_t>(n));
  }
  bool contains(std::uint8_t note) const noexcept {
    return note < 128 && (words[note >> 6] >> (note & 63) & 1) != 0;
  }
  bool empty() const noexcept { return words[0] == 0 && words[1] == 0; }
  void clear() noexcept { words[0] = words[1] = 0; }

  bool operator==(const NoteBits&) const = default;
};

}  // namespace quarvent
