/*
 * Implements one half of the plate's tank: a modulated allpass, a delay, a damping low pass, a
 * second allpass and a second delay, in that order. step() moves one sample through them and
 * leaves the second delay's oldest value in output_ for the caller to feed across. Stored values
 * pass normal_or_zero, so stored_signal_ can test for exact zero.
 */
#include "sigwork/effects/plate_reverb_tank.hpp"

#include <algorithm>
#include <cmath>

#include "time_fx_numeric.hpp"

namespace sigwork {
namespace {

constexpr float k_modulated_coefficient = -0.7f;

}  // namespace

PlateTankHalf::PlateTankHalf(const std::array<std::uint32_t, 4>& delays, float excursion)
    : delays_(delays),
      modulated_(delays[0] + static_cast<std::size_t>(std::ceil(excursion)) + 6),
      first_delay_(delays[1]),
      allpass_(delays[2]),
      second_delay_(delays[3]) {}

void PlateTankHalf::clear() noexcept {
  modulated_.clear();
  first_delay_.clear();
  allpass_.clear();
  second_delay_.clear();
  state_ = 0.0f;
  output_ = 0.0f;
  stored_signal_ = false;
}

std::uint32_t PlateTankHalf::longest_line() const noexcept {
  return std::max({static_cast<std::uint32_t>(modulated_.length()), first_delay_.delay(),
                   allpass_.delay(), second_delay_.delay()});
}

void PlateTankHalf::step(float x, float modulation, const PlateTankCoefficients& c) noexcept {
  // The read precedes this sample's write, hence one less than the nominal delay.
  const float held = modulated_.read_cubic(modulation + static_cast<float>(delays_[0] - 1));
  const float w = normal_or_zero(x + held * k_modulated_coefficient);
  modulated_.write(w);
  const float a = held - k_modulated_coefficient * w;

  const float b = first_delay_.oldest();
  const float delayed = normal_or_zero(a);
  first_delay_.push(delayed);
  state_ = normal_or_zero((1.0f - c.pole) * b + c.pole * state_);

  const float o = allpass_.oldest();
  // Part of b bypasses the low pass, and more of it as decay grows: at a decay of 0.84, decay8 is
  // about 0.25.
  const float v =
      normal_or_zero(o * c.diffusion + ((1.0f - c.decay8) * state_ + b * c.decay8) * c.decay);
  allpass_.push(v);
  const float e = o - c.diffusion * v;

  output_ = second_delay_.oldest();
  const float echoed = normal_or_zero(e);
  second_delay_.push(echoed);
  stored_signal_ = w != 0.0f || delayed != 0.0f || state_ != 0.0f || v != 0.0f || echoed != 0.0f;
}

float PlateTankHalf::tap(PlateTankLine line, std::uint32_t delay) const noexcept {
  switch (line) {
    case PlateTankLine::FirstDelay:
      return first_delay_.tap(delay);
    case PlateTankLine::Allpass:
      return allpass_.tap(delay);
    case PlateTankLine::SecondDelay:
      break;
  }
  return second_delay_.tap(delay);
}

}  // namespace sigwork
