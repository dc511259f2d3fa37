// Random host input for the hostile-input checks and the fuzz mode: note and MIDI streams with
// running status, SysEx, unknown and short messages; parameter values at, beyond and outside
// the bounds; transports with any tempo and jumps. Main thread; deterministic for a seed.
#pragma once

#include "plugin_driver.hpp"

#include <cstdint>
#include <random>
#include <vector>

namespace integration {

class RandomHostInput {
 public:
  explicit RandomHostInput(std::uint32_t seed) : rng_(seed) {}

  // A whole number in lo..hi.
  std::uint32_t uniform(std::uint32_t lo, std::uint32_t hi);
  // True with probability p.
  bool chance(double p);

  // Note, choke and MIDI events for a block, sorted by time; some stamped past the block.
  std::vector<HostEvent> notes_and_midi(std::uint32_t frames);
  // A value for `param`: inside, at or beyond its bounds, or NaN or infinite.
  double param_value(const ParamInfo& param);
  // Value events for `count` random parameters at random offsets, sorted by time.
  std::vector<HostEvent> param_values(const std::vector<ParamInfo>& params, std::uint32_t frames,
                                      std::uint32_t count);
  // A transport with tempo 1..999 BPM, zero, negative or not finite, and position jumps.
  TransportInfo transport();

 private:
  std::mt19937 rng_;
};

// Sorts events by time, keeping the order of events at the same time.
void sort_by_time(std::vector<HostEvent>& events);

}  // namespace integration
