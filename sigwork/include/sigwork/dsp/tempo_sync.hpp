#pragma once
// Tempo-synced LFO rates from a sync division (0 "Hz" = free rate, 1..12 "4/1" .. "1/32").
// Pure function; audio thread and editor thread alike.

#include <cstdint>
#include <optional>

namespace sigwork {

// The rate in Hz of one LFO cycle per division at the tempo (a tempo that is not finite
// counts as 120 BPM, else it is clamped to 1..999). Empty for division 0 (the caller keeps
// its free rate) and for values above 12.
std::optional<float> synced_rate_hz(std::uint8_t division, float bpm) noexcept;

}  // namespace sigwork
