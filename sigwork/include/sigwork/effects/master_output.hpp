#pragma once
// The stage after the effects chain: the output gain, with a hard safety clamp and
// non-finite samples silenced. Audio thread.

#include "sigwork/dsp/stereo_sample.hpp"

namespace sigwork {

// Scale from the "gain" parameter's smoothed value to the output level.
inline constexpr float k_master_gain_scale = 18.621f;
// Bound of either output channel after the gain.
inline constexpr float k_master_limit = 4.0f;

// Each channel times gain * 18.621, then clamped to +-4; a non-finite result becomes 0.
// `gain` is the "gain" parameter's smoothed value, advanced one step per sample by the
// caller, which also feeds the oscilloscope with (left + right) / 2 of the result.
StereoSample master_output(StereoSample chain_out, float gain) noexcept;

}  // namespace sigwork
