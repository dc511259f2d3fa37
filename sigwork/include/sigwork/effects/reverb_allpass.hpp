#pragma once
// The diffusion allpass of the Hall and Plate reverb engines: w = in + k d is stored and
// out = d - k w, d being the value stored `delay` samples ago. Audio thread (built off it).

#include <cstdint>
#include <limits>

#include "sigwork/dsp/numeric.hpp"
#include "sigwork/effects/fixed_delay.hpp"

namespace sigwork {

class ReverbAllpass {
 public:
  // A 2-sample allpass with coefficient 0, a placeholder for a built one.
  ReverbAllpass() : ReverbAllpass(2, 0.0f) {}
  // Allocates the line for a delay of `delay` samples (the engines give at least 2); k is
  // the coefficient.
  ReverbAllpass(std::uint32_t delay, float coefficient);

  void clear() noexcept { line_.clear(); }
  // A stored value that is not a normal number (zero, subnormal, infinite, NaN) is stored
  // as 0.
  float process(float in) noexcept {
    const float d = line_.oldest();
    const float w = flush_below(in + coefficient_ * d, std::numeric_limits<float>::min());
    line_.push(w);
    return d - coefficient_ * w;
  }

  std::uint32_t delay() const noexcept { return line_.delay(); }
  // The value the last step stored.
  float newest() const noexcept { return line_.tap(0); }

 private:
  FixedDelay line_;
  float coefficient_ = 0.0f;
};

}  // namespace sigwork
