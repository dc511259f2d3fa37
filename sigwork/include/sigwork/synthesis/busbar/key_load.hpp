#pragma once
// The level compensation of both organ models for the number of keys held on a manual.
// Pure data and a pure function; audio thread.

#include <array>
#include <cstdint>
#include <limits>

namespace sigwork {

// Level change in dB by min(keys down, 10).
inline constexpr std::array<float, 11> KEY_LOAD_DB{0.0f,     0.0f,     -1.1598f, -2.0291f,
                                                   -2.4987f, -2.9952f, -3.5218f, -4.0823f,
                                                   -4.6815f, -4.9975f, -4.9998f};

// The linear gain 10^(KEY_LOAD_DB[min(held, 10)] * clamp(amount, 0, 1) / 20); an amount that
// is not finite counts as 0.
float key_load_gain(std::uint32_t held_keys, float amount) noexcept;

// key_load_gain for a caller that asks every sample: recomputed only when the keys held or
// the amount change (a NaN amount every time).
class KeyLoadGain {
 public:
  float operator()(std::uint32_t held_keys, float amount) noexcept;

 private:
  std::uint32_t held_keys_ = std::numeric_limits<std::uint32_t>::max();
  float amount_ = std::numeric_limits<float>::quiet_NaN();
  float gain_ = 1.0f;
};

}  // namespace sigwork
