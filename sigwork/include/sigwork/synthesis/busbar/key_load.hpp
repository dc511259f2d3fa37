#pragma once
// The level compensation of both organ models for the number of keys held on a manual.
// Pure data and a pure function; audio thread.

#include <array>
#include <cstdint>

namespace sigwork {

// Level change in dB by min(keys down, 10).
inline constexpr std::array<float, 11> KEY_LOAD_DB{0.0f,     0.0f,     -1.1598f, -2.0291f,
                                                   -2.4987f, -2.9952f, -3.5218f, -4.0823f,
                                                   -4.6815f, -4.9975f, -4.9998f};

// The linear gain 10^(KEY_LOAD_DB[min(held, 10)] * clamp(amount, 0, 1) / 20); an amount that
// is not finite counts as 0.
float key_load_gain(std::uint32_t held_keys, float amount) noexcept;

}  // namespace sigwork
