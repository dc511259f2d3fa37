// Mapping between an integer parameter's value and its normalised 0..1 value (f64).
// Immutable after construction; safe on any thread, never allocates.
#pragma once

namespace plugkit {

class IntRange {
 public:
  // Both ends included; max < min is swapped.
  static IntRange linear(int min, int max) noexcept;
  // The same values with normalised 0 at max and 1 at min.
  static IntRange reversed(const IntRange& inner) noexcept;

  // (clamp(value) - min) / (max - min), mirrored when reversed; 0 for a one-value range.
  double normalize(int value) const noexcept;
  // min + round((max - min) × clamp(normalized, 0, 1)), mirrored when reversed; min when not
  // finite.
  int unnormalize(double normalized) const noexcept;
  int clamp(int value) const noexcept;
  // Number of steps between min and max (max - min).
  int step_count() const noexcept { return max_ - min_; }

  int min() const noexcept { return min_; }
  int max() const noexcept { return max_; }
  bool is_reversed() const noexcept { return reversed_; }

 private:
  IntRange(int min, int max, bool reversed) noexcept;

  int min_ = 0;
  int max_ = 1;
  bool reversed_ = false;
};

}  // namespace plugkit
