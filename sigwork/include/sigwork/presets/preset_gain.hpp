#pragma once
// The output gain as a sound holds it (decibels) and as the "gain" parameter holds
// it (a linear factor), and the way between the two. Pure functions; any thread.

namespace sigwork {

// 10^(dB / 20) above -100 dB, else silence (NaN included).
float gain_from_db(float gain_db) noexcept;

// 20 × log10(max(gain, 0.00001)) dB, so silence or NaN gives -100. A float gain stands
// for a span of decimal values one or two float steps wide: of the decibel values in
// that span that give the same gain back, the one with the fewest significant digits,
// so that a gain set from a sound's decibels reads back as those very decibels.
float gain_to_db(float gain) noexcept;

}  // namespace sigwork
