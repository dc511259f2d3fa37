#pragma once
// One-pole low-pass coefficients (y += k (x - y)) and their magnitude response, with the
// delay unit's cut-filter pair and the step of a low cut built on them. Pure functions; audio
// thread and editor thread alike.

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

// The next state of the low pass whose output a low cut subtracts (the cut passes
// x - state): state + k (x - state). A coefficient of 0 (cut off) gives 0, so the stage
// passes x straight on and a later cut starts from rest; a held state would be subtracted
// for ever, a constant offset. Value is a float or float lanes; the caller flushes.
template <typename Value>
Value low_cut_state_step(Value state, Value x, float k) noexcept {
  return k == 0.0f ? Value{} : state + k * (x - state);
}

}  // namespace sigwork
