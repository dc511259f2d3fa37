#pragma once
// The character tags of a sound (Bright, Dark, Sustained, Wide, ...), computed from
// its settings each time the preset browser needs them. Pure functions; editor thread.

#include "sigwork/presets/preset_sound.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sigwork {

// The bit index of a tag in a 16-bit tag mask; bits 7..15 have no tag.
enum class CharacterTag : std::uint8_t {
  Bright = 0,
  Dark = 1,
  Short = 2,
  Sustained = 3,
  Evolving = 4,
  Wide = 5,
  Inharmonic = 6,
};

inline constexpr std::size_t k_character_tag_count = 7;

inline constexpr std::array<std::string_view, k_character_tag_count> k_character_tag_names{
    "Bright", "Dark", "Short", "Sustained", "Evolving", "Wide", "Inharmonic"};

constexpr std::uint16_t tag_bit(CharacterTag tag) {
  return static_cast<std::uint16_t>(1u << static_cast<unsigned>(tag));
}

// Brightness by model (Continental: the 4' and IV sliders, Dark when they are off
// and 16' or 8' sounds; Compact: voice tab 3, 4 or 6 or booster 5 down is Bright,
// else Dark), always Sustained, Wide with reverb mix >= 0.3 or vibrato on.
std::uint16_t character_tags(const PresetSound& sound);

// The names of the tags set in `mask`, in bit order.
std::vector<std::string_view> character_tag_names(std::uint16_t mask);

}  // namespace sigwork
