#pragma once
// The diffusion allpass of the Hall and Plate reverb engines: w = in + k d is stored and
// out = d - k w, d being the value stored `delay` samples ago. Audio thread (built off it).

#include <cstdint>

#include "sigwork/dsp/delay_line.hpp"

namespace sigwork {

class ReverbAllpass {
 public:
  ReverbAllpass() = default;
  // Allocates a line for a delay of at least 2 samples; k is the coefficient.
  ReverbAllpass(std::uint32_t delay, float coefficient);

  void clear() noexcept { line_.clear(); }
  // A stored value that is not a normal number is stored as 0.
  float process(float in) noexcept;

  std::uint32_t delay() const noexcept { return delay_; }

 private:
  DelayLine line_;
  std::uint32_t delay_ = 2;
  float coefficient_ = 0.0f;
};

}  // namespace sigwork
