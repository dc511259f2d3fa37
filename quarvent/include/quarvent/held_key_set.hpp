#pragma once
// The 128-bit set of held notes that the audio thread keeps as notes are routed and
// released, and the editor reads without a lock to light its on-screen keys.

#include <array>
#include <atomic>
#include <cstdint>

namespace quarvent {

class HeldKeySet {
 public:
  // Audio thread: one bit at a time, sequentially consistent read-modify-write.
  // Notes above 127 are ignored.
  void set(std::uint8_t note) noexcept;
  void clear(std::uint8_t note) noexcept;
  void clear_all() noexcept;

  // Any thread: flag n = note n is held.
  std::array<bool, 128> to_flags() const noexcept;
  bool contains(std::uint8_t note) const noexcept;

 private:
  std::atomic<std::uint64_t> words_[2] = {0, 0};
};

}  // namespace quarvent
