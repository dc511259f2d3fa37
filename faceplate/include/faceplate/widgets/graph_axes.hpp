// Axis mappings of the frequency-response graphs: a logarithmic frequency axis from 20 Hz
// to 20 kHz and linear level axes in dB, each as a 0..1 fraction of the plot. Pure; UI thread.
#pragma once

namespace faceplate {

// clamp(ln(max(f, 20) / 20) / ln 1000, 0, 1): 20 Hz at 0, 20 kHz at 1. NaN counts as 20 Hz.
float freq_to_axis(float hz) noexcept;

// The frequency at a fraction t of the axis: 20 * 1000^t Hz (t is not clamped).
float axis_to_freq(float t) noexcept;

// clamp((top_db - db) / span_db, 0, 1): top_db at the top (0), top_db - span_db at the bottom
// (1). span_db > 0; a NaN level sits at the bottom.
float db_to_axis(float db, float top_db, float span_db) noexcept;

// The tone curves' level axis: +6 dB at the top (0), -48 dB at the bottom (1).
float tone_db_to_axis(float db) noexcept;

}  // namespace faceplate
