#pragma once
// One-pole low-pass coefficients (y += k (x - y)) and their magnitude response, with the
// delay unit's cut-filter pair. Pure functions; audio thread and editor thread alike.

namespace sigwork {

// k = 1 - exp(-2 pi clamp(cutoff, 10, 0.45 fs) / fs); a NaN cutoff counts as 10 Hz.
// Requires 0.45 * sample_rate >= 10.
float one_pole_coefficient(float cutoff_hz, float sample_rate) noexcept;

// Linear magnitude at frequency_hz of the one-pole low pass whose coefficient comes from
// one_pole_coefficient(cutoff_hz, sample_rate). Single precision.
float one_pole_response(float cutoff_hz, float frequency_hz, float sample_rate) noexcept;

// The delay unit's feedback filters: a high-cut low pass (1 = pass) and a low-cut
// coefficient (0 = off).
struct DelayCutCoefficients {
  float high_cut = 1.0f;
  float low_cut = 0.0f;

  bool operator==(const DelayCutCoefficients&) const = default;
};

// Low cut at or below 20 Hz is off, high cut at or above 20000 Hz passes; otherwise each is
// one_pole_coefficient of its frequency. Requires 0.45 * sample_rate >= 10.
DelayCutCoefficients delay_cut_coefficients(float low_cut_hz, float high_cut_hz,
                                            float sample_rate) noexcept;

}  // namespace sigwork
