#pragma once
// Resonant two-pole state-variable filter (topology-preserving, trapezoidal): one
// channel of the Filter effect and a building block of the other units. Audio thread.

#include <cstdint>
#include <limits>

namespace sigwork {

// All outputs of one filter step.
struct SvfOutputs {
  float low = 0.0f;
  float band = 0.0f;
  float high = 0.0f;
};

class StateVariableFilter {
 public:
  // Output selected by `process`; 0..3 are the Filter effect's FilterMode values.
  static constexpr std::uint8_t k_low_pass = 0;
  static constexpr std::uint8_t k_high_pass = 1;
  static constexpr std::uint8_t k_band_pass = 2;
  static constexpr std::uint8_t k_notch = 3;
  static constexpr std::uint8_t k_blend = 4;

  // Clears both integrators; mode, blend and the cached coefficient stay.
  void reset() noexcept;

  void set_mode(std::uint8_t mode) noexcept { mode_ = mode; }
  // Share of the high pass in the k_blend output, clamped to 0..1 when used.
  void set_blend(float blend) noexcept { blend_ = blend; }

  // One sample; cutoff in Hz (kept in 20 .. 0.45 * rate, NaN keeps the last one),
  // resonance 0..0.99 (damping k = 2 * (1 - resonance), NaN counts as 0). A state
  // that went non-finite is cleared before the step; tiny states flush to 0.
  SvfOutputs step(float x, float cutoff, float resonance, float sample_rate) noexcept;
  // `step` and the output that the mode selects.
  float process(float x, float cutoff, float resonance, float sample_rate) noexcept;

  // Damping k for a resonance, as `step` applies it.
  static float damping(float resonance) noexcept;

 private:
  float ic1_ = 0.0f;
  float ic2_ = 0.0f;
  float blend_ = 0.0f;
  float cached_cutoff_ = std::numeric_limits<float>::quiet_NaN();
  float cached_rate_ = std::numeric_limits<float>::quiet_NaN();
  float g_ = 0.0f;
  std::uint8_t mode_ = k_low_pass;
};

}  // namespace sigwork
