#pragma once
// The stage after the effects chain: the output gain with a hard safety clamp, non-finite
// samples silenced, and the oscilloscope feed. Audio thread.

#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/osc_buffer.hpp"

namespace sigwork {

// Scale from the "gain" parameter's smoothed value to the output level.
inline constexpr float k_master_gain_scale = 18.621f;
// Bound of either output channel after the gain.
inline constexpr float k_master_limit = 4.0f;

// Each channel times gain * 18.621, then clamped to +-4 (a non-finite result becomes 0);
// pushes (left + right) / 2 of the result into the scope and returns it for the output
// limiter. `gain` is the "gain" parameter's smoothed value, which the caller advances one
// step per sample.
StereoSample master_output(StereoSample chain_out, float gain, OscBuffer& scope) noexcept;

}  // namespace sigwork
