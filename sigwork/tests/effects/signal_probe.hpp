#pragma once
// Test signals and checks for the effect unit tests: sines, noise, RMS, peak, NaN and
// subnormal detection, sweep values (amplitudes: support/tone_measure.hpp). Test thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

namespace sigwork::test {

inline std::vector<float> sine(double freq, double rate, std::size_t count,
                               float amplitude = 1.0f) {
  std::vector<float> out(count);
  for (std::size_t n = 0; n < count; ++n) {
    out[n] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * freq * n / rate));
  }
  return out;
}

// Deterministic white noise in -amplitude..amplitude (xorshift32).
inline std::vector<float> noise(std::size_t count, float amplitude = 1.0f, std::uint32_t seed = 1) {
  std::vector<float> out(count);
  for (float& v : out) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    v = amplitude * (static_cast<float>(seed) / 2147483648.0f - 1.0f);
  }
  return out;
}

inline double rms(std::span<const float> x) {
  double sum = 0.0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline float peak(std::span<const float> x) {
  float p = 0.0f;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

// True when every sample is finite and none is subnormal.
inline bool all_clean(std::span<const float> x) {
  for (float v : x) {
    if (!std::isfinite(v) || std::fpclassify(v) == FP_SUBNORMAL) return false;
  }
  return true;
}

// Values that a parameter sweep visits: ordinary, extreme and non-finite.
inline constexpr float k_sweep_values[] = {0.0f,
                                           0.5f,
                                           1.0f,
                                           -1.0f,
                                           3.0f,
                                           20.0f,
                                           250.0f,
                                           1.0e4f,
                                           -1.0e4f,
                                           1.0e30f,
                                           1.0e-30f,
                                           std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()};

}  // namespace sigwork::test
