#pragma once
// Decoders of the registration notation in which the factory presets are
// written: one character per slider or tab. Pure functions; any thread.

#include <array>
#include <cstddef>
#include <string_view>

namespace sigwork {

// Six digits '0'..'8', one per footage slider (16', 8', 4', IV, ~, M), give the
// levels; a missing character or any other character gives level 0.
constexpr std::array<float, 6> decode_footage_digits(std::string_view digits) noexcept {
  std::array<float, 6> levels{};
  for (std::size_t i = 0; i < levels.size() && i < digits.size(); ++i) {
    const char c = digits[i];
    if (c >= '0' && c <= '8') levels[i] = static_cast<float>(c - '0');
  }
  return levels;
}

namespace detail {

template <std::size_t N>
constexpr std::array<bool, N> decode_tabs(std::string_view chars) noexcept {
  std::array<bool, N> down{};
  for (std::size_t i = 0; i < N && i < chars.size(); ++i) down[i] = chars[i] == '1';
  return down;
}

}  // namespace detail

// Seven voice tabs: '1' is a tab down, any other character (the notation uses
// '.') or a missing one is up.
constexpr std::array<bool, 7> decode_voice_tabs(std::string_view chars) noexcept {
  return detail::decode_tabs<7>(chars);
}

// Five booster tabs: '1' is down, any other character (the notation uses '0')
// or a missing one is up.
constexpr std::array<bool, 5> decode_booster_tabs(std::string_view chars) noexcept {
  return detail::decode_tabs<5>(chars);
}

}  // namespace sigwork
