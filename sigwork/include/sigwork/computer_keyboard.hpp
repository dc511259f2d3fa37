#pragma once
// Notes from the computer keyboard's letter block: two rows form an octave and a half
// from C, "z" and "x" move the octave. Maps a key character to a key slot, remembers
// which slots are down and which note each sent, and returns note words for the
// editor's note queue. Editor (UI) thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sigwork {

// A letter shown on the on-screen key of its note.
struct KeyLabel {
  std::uint8_t note = 0;
  char32_t character = 0;
  friend bool operator==(const KeyLabel&, const KeyLabel&) = default;
};

class ComputerKeyboard {
 public:
  static constexpr std::size_t k_slots = 18;
  static constexpr std::uint8_t k_max_octave = 8;

  struct KeySlot {
    std::uint8_t slot = 0;      // 0..17
    std::uint8_t semitone = 0;  // above the octave's C; equals the slot
  };

  // The slot of a lower-case note key "a" "w" "s" ... "'"; none for any other character.
  static std::optional<KeySlot> key_slot(char32_t key);

  // "x" / "z" move the octave (0..8) and give nothing; a note key not yet down gives the
  // press word of octave × 12 + semitone + 12; anything else nothing.
  std::optional<std::uint64_t> press(char32_t key);
  // The release word of the note the key's press sent, when the key is down.
  std::optional<std::uint64_t> release(char32_t key);
  // Every key still down, in slot order, lifted; their release words.
  std::vector<std::uint64_t> release_all();

  // (note, upper-cased character) of each note key at the current octave, in key order.
  std::vector<KeyLabel> key_labels() const;

  std::uint8_t octave() const { return octave_; }

 private:
  struct Slot {
    bool held = false;
    std::uint8_t note = 0;
  };
  std::uint8_t note_of(std::uint8_t semitone) const {
    return static_cast<std::uint8_t>(octave_ * 12 + semitone + 12);
  }

  std::array<Slot, k_slots> slots_{};
  float velocity_ = 0.7f;
  std::uint8_t octave_ = 4;
};

// The labels of a present keyboard; none without one.
std::vector<KeyLabel> key_labels(const std::optional<ComputerKeyboard>& keyboard);

}  // namespace sigwork
