#pragma once
// One note event from the editor's on-screen keyboard as a 64-bit word: bit 0 set for
// a release, bits 8..15 the note, bits 32..63 the velocity as f32. Any thread.

#include <bit>
#include <cstdint>

namespace quarvent {

class GuiNoteEvent {
 public:
  static constexpr float k_editor_velocity = 0.7f;  // what the editor's keyboards send

  static constexpr GuiNoteEvent press(std::uint8_t note,
                                      float velocity = k_editor_velocity) noexcept {
    return GuiNoteEvent{static_cast<std::uint64_t>(note) << 8 |
                        static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(velocity)) << 32};
  }
  static constexpr GuiNoteEvent release(std::uint8_t note) noexcept {
    return GuiNoteEvent{1 | static_cast<std::uint64_t>(note) << 8};
  }
  static constexpr GuiNoteEvent from_word(std::uint64_t word) noexcept {
    return GuiNoteEvent{word};
  }

  constexpr std::uint64_t word() const noexcept { return word_; }
  constexpr bool is_release() const noexcept { return (word_ & 1) != 0; }
  constexpr std::uint8_t note() const noexcept { return static_cast<std::uint8_t>(word_ >> 8); }
  constexpr float velocity() const noexcept {
    return std::bit_cast<float>(static_cast<std::uint32_t>(word_ >> 32));
  }
  constexpr bool operator==(const GuiNoteEvent&) const = default;

 private:
  explicit constexpr GuiNoteEvent(std::uint64_t word) noexcept : word_(word) {}
  std::uint64_t word_ = 0;
};

}  // namespace quarvent
