#pragma once
// The diffusion allpass of the Hall and Plate reverb engines: w = in + k d is stored and
// out = d - k w, d being the value stored `delay` samples ago. Audio thread (built off it).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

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
    const float w = stored(in, d, coefficient_);
    line_.push(w);
    return d - coefficient_ * w;
  }
  // `process` of two allpasses side by side: lane 0 of `in` through `first`, lane 1 through
  // `second`, as one vector.
  static FloatLanes process_pair(ReverbAllpass& first, ReverbAllpass& second,
                                 FloatLanes in) noexcept {
    const FloatLanes d{first.line_.oldest(), second.line_.oldest()};
    const FloatLanes k{first.coefficient_, second.coefficient_};
    const FloatLanes w = stored(in, d, k);
    first.line_.push(w[0]);
    second.line_.push(w[1]);
    return d - k * w;
  }

  // `process` of each sample of a run in place, at most `delay` samples: no sample reads
  // what another stores, so they run side by side.
  void process_run(std::span<float> signal) noexcept {
    const float k = coefficient_;
    line_.push_run(signal.size(), [&](float* slots, std::size_t first, std::size_t count) {
      float* x = signal.data() + first;
      for (std::size_t i = 0; i < count; ++i) {
        const float d = slots[i];
        const float w = stored(x[i], d, k);
        slots[i] = w;
        x[i] = d - k * w;
      }
    });
  }

  std::uint32_t delay() const noexcept { return line_.delay(); }
  // The value stored `back` steps before the last step (0: by the last step), `back` below
  // the delay.
  float newest(std::uint32_t back = 0) const noexcept { return line_.tap(back); }

 private:
  // The value stored for an input and the sample read: w = in + k d.
  template <typename T>
  static T stored(T in, T d, T k) noexcept {
    return flush_below(in + k * d, std::numeric_limits<float>::min());
  }

  FixedDelay line_;
  float coefficient_ = 0.0f;
};

}  // namespace sigwork
