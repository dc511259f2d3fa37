/*
 * Clamps a plain value to a parameter's range and pairs the parameter with the normalised result.
 */
#include "sigwork/params/param_write.hpp"

#include <algorithm>
#include <cmath>

namespace sigwork {

ParamWrite float_param_write(plugkit::FloatParam& param, float plain) noexcept {
  // NaN has no place in an ordering, so it skips the clamp and is passed on as it is.
  if (std::isnan(plain)) return {param, plain};
  const plugkit::FloatRange& range = param.range();
  // Sorted because std::clamp needs low <= high, and a range may run downwards.
  const float low = std::min(range.min(), range.max());
  const float high = std::max(range.min(), range.max());
  return {param, param.preview_normalized(std::clamp(plain, low, high))};
}

}  // namespace sigwork
