/*
 * Maps plain float values to 0 to 1 and back along a straight, skewed or centre-skewed curve.
 * normalize() and unnormalize() handle non-finite input and reversal, then leave the curve to
 * their _forward counterparts, which are inverses of each other and must be changed together. The
 * arithmetic runs in double to limit rounding loss on a round trip.
 */
#include "plugkit/float_range.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plugkit {

FloatRange::FloatRange(Kind kind, float min, float max, float factor, float center) noexcept
    : kind_(kind), min_(min), max_(max), factor_(factor), center_(center) {
  // The swap must precede the clamp of the centre, since std::clamp requires ordered limits. A
  // factor of 1 leaves the curve straight, so it replaces zero, negative and non-finite factors.
  if (max_ < min_) std::swap(min_, max_);
  if (!(factor_ > 0.0f) || !std::isfinite(factor_)) factor_ = 1.0f;
  center_ = std::clamp(center_, min_, max_);
}

FloatRange FloatRange::linear(float min, float max) noexcept {
  return FloatRange(Kind::linear, min, max, 1.0f, min);
}

FloatRange FloatRange::skewed(float min, float max, float factor) noexcept {
  return FloatRange(Kind::skewed, min, max, factor, min);
}

FloatRange FloatRange::symmetrical_skewed(float min, float max, float factor,
                                          float center) noexcept {
  return FloatRange(Kind::symmetrical_skewed, min, max, factor, center);
}

FloatRange FloatRange::reversed(const FloatRange& inner) noexcept {
  FloatRange range = inner;
  // Toggles the flag, so reversing twice gives the forward range again.
  range.reversed_ = !inner.reversed_;
  return range;
}

float FloatRange::skew_factor_for_center(float min, float max, float plain_at_half) noexcept {
  // Solves proportion ^ factor = 0.5. To put 1000 halfway in 20 to 20000, the proportion is 980 /
  // 19980, about 0.049, and the factor about 0.23. Equal limits or a point on or outside them
  // yield 1.
  const float proportion = (plain_at_half - min) / (max - min);
  if (!(proportion > 0.0f && proportion < 1.0f)) return 1.0f;
  return std::log(0.5f) / std::log(proportion);
}

double FloatRange::normalize(float plain) const noexcept {
  if (!std::isfinite(plain)) return 0.0;
  const double n = normalize_forward(plain);
  return reversed_ ? 1.0 - n : n;
}

float FloatRange::unnormalize(double normalized) const noexcept {
  if (!std::isfinite(normalized)) return min_;
  const double n = std::clamp(normalized, 0.0, 1.0);
  return unnormalize_forward(reversed_ ? 1.0 - n : n);
}

float FloatRange::snap_to_step(float plain, float step) const noexcept {
  if (!(step > 0.0f)) return plain;
  // Steps are counted from zero, not from min_, so the clamp may return a limit that is no
  // multiple of the step: in 1 to 10 with step 4, 1 rounds to 0 and comes back as 1.
  return std::clamp(std::round(plain / step) * step, min_, max_);
}

double FloatRange::normalize_forward(float plain) const noexcept {
  const double min = min_;
  const double max = max_;
  const double span = max - min;
  // A range of zero width would divide by zero below.
  if (!(span > 0.0)) return 0.0;
  const double x = std::clamp(static_cast<double>(plain), min, max);
  double n = (x - min) / span;
  switch (kind_) {
    case Kind::linear:
      break;
    case Kind::skewed:
      n = std::pow(n, static_cast<double>(factor_));
      break;
    case Kind::symmetrical_skewed: {
      // Measured from the centre so values close to it keep their precision.
      const double center = center_;
      // Each side of the centre fills half of the output. In -10 to 10 around 0 with factor 0.5,
      // 2.5 is a quarter of the way up; its root is 0.5, so n is 0.75. The test of center > min
      // avoids dividing by zero when the centre sits on the lower limit.
      if (x > center) {
        n = std::pow((x - center) / (max - center), static_cast<double>(factor_)) * 0.5 + 0.5;
      } else if (center > min) {
        n = (1.0 - std::pow((center - x) / (center - min), static_cast<double>(factor_))) * 0.5;
      } else {
        n = 0.5;
      }
      break;
    }
  }
  return std::clamp(n, 0.0, 1.0);
}

float FloatRange::unnormalize_forward(double normalized) const noexcept {
  const double min = min_;
  const double max = max_;
  const double n = normalized;
  double x = min + n * (max - min);
  switch (kind_) {
    case Kind::linear:
      break;
    case Kind::skewed:
      x = min + std::pow(n, 1.0 / static_cast<double>(factor_)) * (max - min);
      break;
    case Kind::symmetrical_skewed: {
      const double center = center_;
      // Works on the distance from 0.5, so pow() never gets a negative base. With the same range,
      // 0.75 gives 0.5, squared 0.25, and so 2.5 again.
      if (n > 0.5) {
        x = center + std::pow((n - 0.5) * 2.0, 1.0 / static_cast<double>(factor_)) * (max - center);
      } else {
        x = center - std::pow((0.5 - n) * 2.0, 1.0 / static_cast<double>(factor_)) * (center - min);
      }
      break;
    }
  }
  return static_cast<float>(std::clamp(x, min, max));
}

}  // namespace plugkit
