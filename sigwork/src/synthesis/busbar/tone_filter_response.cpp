#include "sigwork/synthesis/busbar/tone_filter_response.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {
namespace {
// DC gain of the loaded ladder: RL / (Rs + R1 + R2 + R3 + RL) = 15 / 143.
constexpr double k_dc_gain = 0.10489510744810104;
}  // namespace

float tone_filter_magnitude(std::size_t index, float scale, float frequency_hz) noexcept {
  const float c = clamp_or_low(scale, 0.25f, 4.0f) *
                  k_tone_filter_base_capacitors[std::min<std::size_t>(index, 5)];
  const double w = 2.0 * std::numbers::pi * static_cast<double>(frequency_hz);
  const std::complex<double> y(0.0, w * static_cast<double>(c));  // each capacitor's admittance

  const double g_in = 1.0 / 80000.0;  // Rs + R1
  const double g2 = 1.0 / 15000.0;
  const double g3 = 1.0 / 33000.0;
  const double g_load = 1.0 / 15000.0;
  // Tridiagonal nodal system, input voltage 1: forward elimination, then V3.
  const std::complex<double> a1 = g_in + g2 + y;
  const std::complex<double> a2 = g2 + g3 + y - g2 * g2 / a1;
  const std::complex<double> r2 = g2 * g_in / a1;  // right-hand side of node 2 after elimination
  const std::complex<double> a3 = g3 + g_load + y - g3 * g3 / a2;
  const std::complex<double> v3 = (g3 * r2 / a2) / a3;
  return static_cast<float>(std::abs(v3) / k_dc_gain);
}

}  // namespace sigwork
