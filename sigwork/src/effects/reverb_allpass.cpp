/*
 * Runs an allpass over one delay line, reading the oldest value before the push and using it in
 * both stored value and output.
 */
#include "sigwork/effects/reverb_allpass.hpp"

#include "time_fx_numeric.hpp"

namespace sigwork {

ReverbAllpass::ReverbAllpass(std::uint32_t delay, float coefficient)
    : line_(delay), coefficient_(coefficient) {}

float ReverbAllpass::process(float in) noexcept {
  const float d = line_.oldest();
  const float w = normal_or_zero(in + coefficient_ * d);
  line_.push(w);
  return d - coefficient_ * w;
}

}  // namespace sigwork
