#pragma once
// Tuning helpers shared by the reverb engines: delay lengths scaled from a tuning rate and
// the damping pole. Run when an engine is built or updated.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sigwork {

// max(round(n * sample_rate / tuning_rate), 2) samples.
inline std::uint32_t scaled_delay(std::uint32_t n, float sample_rate, double tuning_rate) {
  const double scaled = std::round(static_cast<double>(n) * sample_rate / tuning_rate);
  return static_cast<std::uint32_t>(std::clamp(scaled, 2.0, 1e9));
}

// The damping low pass's pole for damping 0..1: corner 20000 * 20^-damping Hz.
inline float reverb_damping_pole(float damping, float sample_rate) noexcept {
  const float corner = 20000.0f * std::pow(20.0f, -damping);
  return std::exp(-2.0f * std::numbers::pi_v<float> * corner / sample_rate);
}

}  // namespace sigwork
