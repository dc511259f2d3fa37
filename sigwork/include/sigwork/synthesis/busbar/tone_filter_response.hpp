#pragma once
// Closed-form magnitude response of the Compact's six voicing ladders, normalised to 1 at DC,
// for the editor's tone curves. Pure function; any thread.

#include <array>
#include <cstddef>

namespace sigwork {

// Base capacitor of each octave band's ladder, in farads (band 0 = lowest).
inline constexpr std::array<float, 6> k_tone_filter_base_capacitors = {33e-9f,  15e-9f,  6.8e-9f,
                                                                       3.9e-9f, 1.8e-9f, 1.0e-9f};

// |V3| / (15/143) of the ladder Rs 47k, R 33k, 15k, 33k, RL 15k with all three capacitors
// clamp(scale, 0.25, 4) * base[min(index, 5)], at `frequency_hz` (its magnitude counts).
float tone_filter_magnitude(std::size_t index, float scale, float frequency_hz) noexcept;

}  // namespace sigwork
