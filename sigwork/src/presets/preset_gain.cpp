#include "sigwork/presets/preset_gain.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace sigwork {

namespace {

constexpr double k_min_gain = 0.00001;  // -100 dB

}  // namespace

float gain_from_db(float gain_db) noexcept {
  return gain_db > -100.0f ? std::pow(10.0f, gain_db * 0.05f) : 0.0f;
}

float gain_to_db(float gain) noexcept {
  // Written so that NaN takes the floor too; in double so that the floor gives -100.
  const double floored = gain > k_min_gain ? static_cast<double>(gain) : k_min_gain;
  const double db = 20.0 * std::log10(floored);
  if (!(gain > k_min_gain)) return static_cast<float>(db);
  for (int digits = 1; digits <= std::numeric_limits<float>::max_digits10; ++digits) {
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, db, std::chars_format::general, digits);
    float candidate = 0.0f;
    std::from_chars(text, written.ptr, candidate);
    if (gain_from_db(candidate) == gain) return candidate;
  }
  return static_cast<float>(db);
}

}  // namespace sigwork
