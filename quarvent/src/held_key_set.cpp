/*
 * Keeps one bit per MIDI note in two atomic 64-bit words, so that changing one note leaves the
 * others alone even when threads write at once. Notes above 127 are ignored by set and clear and
 * never contained.
 */
#include "quarvent/held_key_set.hpp"

namespace quarvent {

namespace {

std::uint64_t bit_of(std::uint8_t note) noexcept {
  // Note 60 is bit 60 of word 0; note 64 is bit 0 of word 1.
  return std::uint64_t{1} << (note & 63);
}

}  // namespace

void HeldKeySet::set(std::uint8_t note) noexcept {
  if (note < 128) words_[note >> 6].fetch_or(bit_of(note), std::memory_order_seq_cst);
}

void HeldKeySet::clear(std::uint8_t note) noexcept {
  if (note < 128) words_[note >> 6].fetch_and(~bit_of(note), std::memory_order_seq_cst);
}

void HeldKeySet::clear_all() noexcept {
  for (unsigned n = 0; n < 128; ++n) clear(static_cast<std::uint8_t>(n));
}

std::array<bool, 128> HeldKeySet::to_flags() const noexcept {
  // Each word is a consistent snapshot, but the two are loaded one after the other.
  const std::uint64_t low = words_[0].load(std::memory_order_relaxed);
  const std::uint64_t high = words_[1].load(std::memory_order_relaxed);
  std::array<bool, 128> flags{};
  for (unsigned n = 0; n < 64; ++n) {
    flags[n] = (low >> n & 1) != 0;
    flags[64 + n] = (high >> n & 1) != 0;
  }
  return flags;
}

bool HeldKeySet::contains(std::uint8_t note) const noexcept {
  return note < 128 && (words_[note >> 6].load(std::memory_order_relaxed) & bit_of(note)) != 0;
}

}  // namespace quarvent
