#pragma once
// The "Type" of a factory preset, by which the preset browser groups its list.
// Constant data; editor thread and any other.

#include "sigwork/params/enum_texts.hpp"

namespace sigwork {

// In the browser's group order.
enum class PresetCategory : std::uint8_t {
  Init = 0,
  Bass = 1,
  Lead = 2,
  Keys = 3,
  Pluck = 4,
  Bell = 5,
  Percussion = 6,
  Strings = 7,
  Brass = 8,
  Vocal = 9,
  Pad = 10,
  Drone = 11,
  Fx = 12,
};

inline constexpr std::size_t k_preset_category_count = 13;

inline constexpr std::array<std::string_view, k_preset_category_count> k_preset_category_names{
    "Init",    "Bass",  "Lead",  "Keys", "Pluck", "Bell", "Percussion",
    "Strings", "Brass", "Vocal", "Pad",  "Drone", "FX"};

// A value outside the type gives an empty text.
constexpr std::string_view display_name(PresetCategory category) noexcept {
  return detail::text_at(k_preset_category_names, to_byte(category));
}

}  // namespace sigwork
