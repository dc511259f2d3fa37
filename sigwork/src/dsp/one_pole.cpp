/*
 * Coefficients and magnitude response of the one-pole low pass y += k * (x - y). A cutoff of 1 kHz
 * at 48 kHz gives k of about 0.123.
 */
#include "sigwork/dsp/one_pole.hpp"

#include <cmath>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {
namespace {
constexpr float k_two_pi = 2.0f * std::numbers::pi_v<float>;
}

float one_pole_coefficient(float cutoff_hz, float sample_rate) noexcept {
  const float fc = clamp_or_low(cutoff_hz, 10.0f, 0.45f * sample_rate);
  return 1.0f - std::exp(-k_two_pi * fc / sample_rate);
}

float one_pole_response(float cutoff_hz, float frequency_hz, float sample_rate) noexcept {
  const float k = one_pole_coefficient(cutoff_hz, sample_rate);
  const float p = 1.0f - k;
  const float w = k_two_pi * frequency_hz / sample_rate;
  // Magnitude of k / (1 - p e^-jw); at 0 Hz it is k / (1 - p) = 1.
  return k / std::hypot(1.0f - p * std::cos(w), p * std::sin(w));
}

DelayCutCoefficients delay_cut_coefficients(float low_cut_hz, float high_cut_hz,
                                            float sample_rate) noexcept {
  DelayCutCoefficients out;
  // At the ends of the range the coefficients are exact: 0 leaves a one-pole's state unmoved, 1
  // makes it follow its input.
  out.low_cut = low_cut_hz <= 20.0f ? 0.0f : one_pole_coefficient(low_cut_hz, sample_rate);
  out.high_cut = high_cut_hz >= 20000.0f ? 1.0f : one_pole_coefficient(high_cut_hz, sample_rate);
  return out;
}

}  // namespace sigwork
