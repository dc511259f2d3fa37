/*
 * Turns a note division and a tempo into cycles per second. At 120 bpm, division 8 lasts half a
 * beat, so the rate is 2 / 0.5 = 4 Hz.
 */
#include "sigwork/dsp/tempo_sync.hpp"

#include <array>
#include <cmath>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {
namespace {
// Beats per cycle of divisions 1..12: 4/1, 2/1, 1/1, 1/2, 1/4, 1/4T, 1/8D, 1/8, 1/8T, 1/16,
// 1/16T, 1/32.
constexpr std::array<float, 12> k_beats = {16.0f,       8.0f,        4.0f,        2.0f,
                                           1.0f,        2.0f / 3.0f, 0.75f,       0.5f,
                                           1.0f / 3.0f, 0.25f,       1.0f / 6.0f, 0.125f};
}  // namespace

std::optional<float> synced_rate_hz(std::uint8_t division, float bpm) noexcept {
  // Division 0 has no entry; rejecting it keeps division - 1 inside the table.
  if (division == 0 || division > k_beats.size()) return std::nullopt;
  const float tempo = std::isfinite(bpm) ? clamp_or_low(bpm, 1.0f, 999.0f) : 120.0f;
  return tempo / 60.0f / k_beats[division - 1];
}

}  // namespace sigwork
