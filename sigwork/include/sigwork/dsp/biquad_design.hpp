#pragma once
// Second-order filter designs in double precision: cookbook forms, magnitude-matched shelf,
// peak and low-pass forms. Pure functions; audio thread and editor thread alike.

#include <cstdint>
#include <optional>

namespace sigwork {

enum class BiquadKind : std::uint32_t {
  HighPass = 0,
  LowShelf = 1,
  Peak = 2,
  HighShelf = 3,
  LowPass = 4,
};

// The request for one section.
struct BiquadDesign {
  BiquadKind kind = BiquadKind::Peak;
  float freq = 1000.0f;   // corner or centre frequency, Hz
  float gain = 0.0f;      // dB (shelves and peak)
  float q = 0.70710678f;  // quality factor (peak)

  bool operator==(const BiquadDesign&) const = default;
};

// Normalised so that a0 = 1:
// y = b0 x + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct BiquadCoefficients {
  double b0 = 1.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;

  bool operator==(const BiquadCoefficients&) const = default;
};

struct BiquadCoefficientsF32 {
  float b0 = 1.0f;
  float b1 = 0.0f;
  float b2 = 0.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;

  bool operator==(const BiquadCoefficientsF32&) const = default;
};

// Every design works at fc = clamp(freq, 10, 0.49 * sample_rate) (a NaN freq designs at
// 10 Hz). Sample rates below about 20.4 Hz are outside the designs' domain.

// Cookbook forms: high and low pass with Q = 1/sqrt(2), shelves with slope 1, peak with
// Q = max(q, 0.1).
BiquadCoefficients design_biquad(const BiquadDesign& design, float sample_rate) noexcept;

// design_biquad with each coefficient narrowed to f32.
BiquadCoefficientsF32 design_biquad_f32(const BiquadDesign& design, float sample_rate) noexcept;

// Magnitude-matched first-order-like shelf as a biquad; empty when the solution does not
// exist. A gain within 1e-6 of unity gives the identity section.
std::optional<BiquadCoefficients> design_matched_shelf(float freq, float gain_db, float sample_rate,
                                                       bool high) noexcept;

// The EQ's designs: high pass by the cookbook, shelves, peak and low pass magnitude-matched,
// each falling back to the cookbook form when the matched design is invalid or not finite.
BiquadCoefficients design_eq_band(const BiquadDesign& design, float sample_rate) noexcept;

}  // namespace sigwork
