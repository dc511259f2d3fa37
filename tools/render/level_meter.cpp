/*
 * Keeps running totals over the blocks, from which the RMS is worked out on request.
 */
#include "level_meter.hpp"

#include <algorithm>
#include <cmath>

namespace render {

void LevelMeter::add(std::span<const float> samples) {
  for (const float sample : samples) {
    // One NaN or infinity would spoil the sum for good.
    if (!std::isfinite(sample)) {
      ++non_finite_;
      continue;
    }
    const double level = std::fabs(static_cast<double>(sample));
    peak_ = std::max(peak_, level);
    sum_squares_ += level * level;
    clipped_ += level > 1.0 ? 1 : 0;
  }
  count_ += samples.size();
}

double LevelMeter::rms() const {
  // Zero before the first sample, not 0/0.
  return count_ ? std::sqrt(sum_squares_ / static_cast<double>(count_)) : 0.0;
}

}  // namespace render
