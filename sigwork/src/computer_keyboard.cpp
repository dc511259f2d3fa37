/*
 * Turns typed characters into note words for a keyboard of 18 slots. press and release find the
 * character in one table, whose index serves as both slot and semitone. The slot stores the note
 * it started, because x and z can shift the octave while a key is down; release reads that stored
 * note, so its word matches the one press gave.
 */
#include "sigwork/computer_keyboard.hpp"

#include <bit>

namespace sigwork {

namespace {

// Slot i is the key at index i: the lower row gives the white keys, the upper row the
// black ones, from C.
constexpr std::array<char32_t, ComputerKeyboard::k_slots> k_keys = {
    U'a', U'w', U's', U'e', U'd', U'f', U't', U'g', U'y',
    U'h', U'u', U'j', U'k', U'o', U'l', U'p', U';', U'\''};

// The note sits in bits 8 to 15 and the bits of the velocity float in the upper half; bit 0 stays
// clear. Note 60 at velocity 1 gives 0x3F80000000003C00.
constexpr std::uint64_t press_word(std::uint8_t note, float velocity) {
  return static_cast<std::uint64_t>(note) << 8 |
         static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(velocity)) << 32;
}

// Bit 0 marks a release: note 60 gives 0x3C01.
constexpr std::uint64_t release_word(std::uint8_t note) {
  return static_cast<std::uint64_t>(note) << 8 | 1;
}

}  // namespace

std::optional<ComputerKeyboard::KeySlot> ComputerKeyboard::key_slot(char32_t key) {
  for (std::size_t i = 0; i < k_keys.size(); ++i) {
    if (k_keys[i] == key)
      return KeySlot{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ComputerKeyboard::press(char32_t key) {
  if (key == U'x') {
    if (octave_ < k_max_octave) ++octave_;
    return std::nullopt;
  }
  if (key == U'z') {
    if (octave_ > 0) --octave_;
    return std::nullopt;
  }
  const std::optional<KeySlot> found = key_slot(key);
  if (!found) return std::nullopt;
  Slot& slot = slots_[found->slot];
  // A repeated press of a held key returns nothing, so keyboard auto-repeat does not retrigger the
  // note.
  if (slot.held) return std::nullopt;
  slot.held = true;
  slot.note = note_of(found->semitone);
  return press_word(slot.note, velocity_);
}

std::optional<std::uint64_t> ComputerKeyboard::release(char32_t key) {
  const std::optional<KeySlot> found = key_slot(key);
  if (!found) return std::nullopt;
  Slot& slot = slots_[found->slot];
  if (!slot.held) return std::nullopt;
  slot.held = false;
  return release_word(slot.note);
}

std::vector<std::uint64_t> ComputerKeyboard::release_all() {
  std::vector<std::uint64_t> words;
  for (Slot& slot : slots_) {
    if (!slot.held) continue;
    // Clearing the flag makes a later release of the same key return nothing.
    slot.held = false;
    words.push_back(release_word(slot.note));
  }
  return words;
}

std::vector<KeyLabel> ComputerKeyboard::key_labels() const {
  std::vector<KeyLabel> labels;
  labels.reserve(k_keys.size());
  for (std::size_t i = 0; i < k_keys.size(); ++i) {
    const char32_t c = k_keys[i];
    const char32_t shown = c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
    labels.push_back({note_of(static_cast<std::uint8_t>(i)), shown});
  }
  return labels;
}

std::vector<KeyLabel> key_labels(const std::optional<ComputerKeyboard>& keyboard) {
  return keyboard ? keyboard->key_labels() : std::vector<KeyLabel>{};
}

}  // namespace sigwork
