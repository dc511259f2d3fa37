#pragma once
// The stage after the effects chain: the output gain with a hard safety clamp, non-finite
// samples silenced, and the oscilloscope feed. Audio thread.

#include <span>

#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/osc_buffer.hpp"

namespace sigwork {

// Scale from the "gain" parameter's smoothed value to the output level.
inline constexpr float k_master_gain_scale = 18.621f;
// Bound of either output channel after the gain.
inline constexpr float k_master_limit = 4.0f;

// Each channel of run[i] times gains[i] * 18.621, then clamped to +-4 (a non-finite result
// becomes 0), in place; pushes (left + right) / 2 of each result into the scope, in order.
// gains[i] is the "gain" parameter's smoothed value at sample i (the caller advances it one
// step per sample); gains holds at least run.size() values.
void master_output(std::span<StereoSample> run, std::span<const float> gains,
                   OscBuffer& scope) noexcept;

}  // namespace sigwork
