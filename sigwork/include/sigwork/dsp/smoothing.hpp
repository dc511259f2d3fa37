#pragma once
// The 5 ms one-pole smoothing coefficient (y += coefficient * (target - y) once per sample)
// and a two-value smoother record. Computed on the thread that prepares a rate.

namespace sigwork {

// 1 - exp(-1 / (0.005 * max(sample_rate, 1))); a rate that is not finite and positive
// gives the coefficient for 48000 Hz.
float smoothing_coefficient(float sample_rate) noexcept;

// Two values smoothed with one shared coefficient (the plug-in's pedal and pedal latch).
struct PairSmoother {
  float coefficient = 0.0f;
  float first = 0.0f;
  float second = 0.0f;
};

// {smoothing_coefficient(sample_rate), 0, 0}.
PairSmoother pair_smoother(float sample_rate) noexcept;

}  // namespace sigwork
