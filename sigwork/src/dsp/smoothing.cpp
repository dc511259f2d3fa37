/*
 * Gives the per-sample coefficient for smoothing with a 5 ms time constant, about 0.00416 at 48
 * kHz, which also replaces an unusable rate.
 */
#include "sigwork/dsp/smoothing.hpp"

#include <cmath>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

float smoothing_coefficient(float sample_rate) noexcept {
  const float fs = std::isfinite(sample_rate) && sample_rate > 0.0f ? sample_rate : 48000.0f;
  return -std::expm1(-1.0f / (0.005f * max_or_floor(fs, 1.0f)));
}

PairSmoother pair_smoother(float sample_rate) noexcept {
  return {smoothing_coefficient(sample_rate), 0.0f, 0.0f};
}

}  // namespace sigwork
