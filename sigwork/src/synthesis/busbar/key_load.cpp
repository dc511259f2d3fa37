/*
 * Turns a count of held keys into a linear gain through a decibel table, caching the last result
 * to spare the pow.
 */
#include "sigwork/synthesis/busbar/key_load.hpp"

#include <algorithm>
#include <cmath>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

float key_load_gain(std::uint32_t held_keys, float amount) noexcept {
  // Counts past the table take its last entry.
  const std::size_t n = std::min<std::size_t>(held_keys, KEY_LOAD_DB.size() - 1);
  const float scale = std::isfinite(amount) ? clamp_or_low(amount, 0.0f, 1.0f) : 0.0f;
  return std::pow(10.0f, KEY_LOAD_DB[n] * scale / 20.0f);
}

float KeyLoadGain::operator()(std::uint32_t held_keys, float amount) noexcept {
  // A NaN amount fails this test on each call.
  if (held_keys != held_keys_ || !(amount == amount_)) {
    held_keys_ = held_keys;
    amount_ = amount;
    gain_ = key_load_gain(held_keys, amount);
  }
  return gain_;
}

}  // namespace sigwork
