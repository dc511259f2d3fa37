// Mapping between a float parameter's plain value (f32) and its normalised 0..1 value (f64).
// Both directions compute in double and round once, so a plain value taken to its normalised
// value and back is the same float. Immutable after construction; any thread, never allocates.
#pragma once

namespace plugkit {

class FloatRange {
 public:
  enum class Kind { linear, skewed, symmetrical_skewed };

  // normalised = (x - min) / (max - min)
  static FloatRange linear(float min, float max) noexcept;
  // normalised = ((x - min) / (max - min))^factor; factor < 1 gives the low end more travel.
  static FloatRange skewed(float min, float max, float factor) noexcept;
  // Skewed away from `center` on both sides; `center` sits at normalised 0.5.
  static FloatRange symmetrical_skewed(float min, float max, float factor, float center) noexcept;
  // The same mapping read from the other end: normalised n maps as 1 - n through `inner`.
  static FloatRange reversed(const FloatRange& inner) noexcept;

  // The factor that puts normalised 0.5 at `plain_at_half` for a skewed range.
  static float skew_factor_for_center(float min, float max, float plain_at_half) noexcept;

  // Plain → normalised, the plain value clamped to [min, max] first. A non-finite input gives 0.
  double normalize(float plain) const noexcept;
  // Normalised (clamped to 0..1) → plain, rounded to float once. A non-finite input gives min.
  float unnormalize(double normalized) const noexcept;
  // round(plain / step) × step clamped to [min, max]; unchanged when step is not positive.
  float snap_to_step(float plain, float step) const noexcept;

  float min() const noexcept { return min_; }
  float max() const noexcept { return max_; }
  float factor() const noexcept { return factor_; }
  float center() const noexcept { return center_; }
  Kind kind() const noexcept { return kind_; }
  bool is_reversed() const noexcept { return reversed_; }

 private:
  FloatRange(Kind kind, float min, float max, float factor, float center) noexcept;
  double normalize_forward(float plain) const noexcept;
  float unnormalize_forward(double normalized) const noexcept;

  Kind kind_ = Kind::linear;
  float min_ = 0.0f;
  float max_ = 1.0f;
  float factor_ = 1.0f;
  float center_ = 0.5f;
  bool reversed_ = false;
};

}  // namespace plugkit
