/*
 * Converts frequency to and from a logarithmic 0 to 1 axis spanning 20 Hz to 20 kHz, and maps
 * levels to an axis that runs from 0 at the top to 1 at the bottom.
 */
#include "faceplate/widgets/graph_axes.hpp"

#include <cmath>

#include "sigwork/dsp/numeric.hpp"

namespace faceplate {

namespace {
constexpr float k_low_hz = 20.0f;
const float k_decades = std::log(1000.0f);
}  // namespace

float freq_to_axis(float hz) noexcept {
  const float t = std::log(sigwork::max_or_floor(hz, k_low_hz) / k_low_hz) / k_decades;
  return sigwork::clamp_or_low(t, 0.0f, 1.0f);
}

float axis_to_freq(float t) noexcept {
  return k_low_hz * std::pow(1000.0f, t);
}

float db_to_axis(float db, float top_db, float span_db) noexcept {
  // A NaN level is placed at the bottom.
  if (std::isnan(db)) return 1.0f;
  return sigwork::clamp_or_low((top_db - db) / span_db, 0.0f, 1.0f);
}

float tone_db_to_axis(float db) noexcept {
  return db_to_axis(db, 6.0f, 54.0f);
}

}  // namespace faceplate
