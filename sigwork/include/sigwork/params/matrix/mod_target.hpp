#pragma once
// Conversions between modulation destinations and the modulation slots of the
// 23 effect parameters, and the text of a modulation amount. Any thread.

#include <cstdint>
#include <string>

namespace sigwork {

// "No slot" / "no destination".
inline constexpr std::uint8_t k_no_mod_slot = 255;

// The first destination with an effect parameter slot, and the slot count.
inline constexpr std::uint8_t k_first_fx_destination = 3;
inline constexpr std::uint8_t k_fx_mod_slot_count = 23;

// Destination 3..25 gives slot destination - 3; every other value gives 255.
constexpr std::uint8_t fx_mod_target_index(std::uint8_t destination) noexcept {
  if (destination < k_first_fx_destination ||
      destination >= k_first_fx_destination + k_fx_mod_slot_count) {
    return k_no_mod_slot;
  }
  return static_cast<std::uint8_t>(destination - k_first_fx_destination);
}

// Slot 0..22 gives destination slot + 3; every other value gives 255.
constexpr std::uint8_t mod_target_from_slot(std::uint8_t slot) noexcept {
  if (slot >= k_fx_mod_slot_count) return k_no_mod_slot;
  return static_cast<std::uint8_t>(slot + k_first_fx_destination);
}

// The amount as the editor shows it beside a modulated control, by the
// destination's unit kind: 1 pitch-like (cents below a semitone, else
// semitones), 2 octaves, 3 threshold-like ("at 62.5%" or "never"), any other
// kind the signed amount with 2 decimals. Editor thread (allocates).
std::string fmt_mod_amount(std::uint8_t unit_kind, float amount);

}  // namespace sigwork
