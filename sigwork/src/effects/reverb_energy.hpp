#pragma once
// Energy gain estimate of a bank of damped feedback loops, which the Room and Hall engines
// normalise their output by. Pure; runs when an engine is updated.

namespace sigwork {

// Mean over the octaves 31.25, 62.5, ... Hz (the first always, then while at most 8000 Hz
// and below 0.45 * sample_rate) of 1 / (1 - P), with P = G |H|^2, G = mean_gain^2 and
// H(w) = (1 - mean_pole)(1 - mean_blend) / (1 - mean_pole e^-jw) + mean_blend: the loops'
// average feedback gain, damping pole and damping blend (g^4).
double mean_loop_energy(double mean_gain, double mean_pole, double mean_blend,
                        double sample_rate) noexcept;

}  // namespace sigwork
