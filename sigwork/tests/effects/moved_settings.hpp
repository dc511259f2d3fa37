#pragma once
// Checks that a stereo effect unit follows settings moved while it runs, for units that keep
// values derived from their settings between samples. Test thread.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/fx_settings.hpp"

namespace sigwork::test {

// One setting moved from one value to another while the unit runs.
struct SettingMove {
  const char* name;
  float FxSettings::*field;
  float from;
  float to;
};

// The largest sample difference, from `compare_from` on, between a unit given `base` with the
// setting at `move.from` until `moved_at` and at `move.to` from then on, and a unit given
// `move.to` from the start.
template <class Unit>
double difference_after_move(float rate, const FxSettings& base, const SettingMove& move,
                             std::span<const StereoSample> in, std::size_t moved_at,
                             std::size_t compare_from) {
  FxSettings before = base;
  before.*move.field = move.from;
  FxSettings after = base;
  after.*move.field = move.to;
  Unit moved(rate);
  Unit all_along(rate);
  double worst = 0.0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    const StereoSample y = moved.process(in[n], n < moved_at ? before : after);
    const StereoSample expected = all_along.process(in[n], after);
    if (n < compare_from) continue;
    worst = std::max<double>(worst, std::fabs(y.left - expected.left));
    worst = std::max<double>(worst, std::fabs(y.right - expected.right));
  }
  return worst;
}

// How far the output of a unit fed a sine of `period` samples (left, and `right_gain` times it
// right) differs from itself one period later: while the LFO runs (left channel, from
// `running_from` until `stop_at`) and after the LFO's `rate` field is set to 0 at `stop_at`
// (both channels, from `held_from` on, once the taps reach only held positions).
struct PeriodicOutput {
  double running = 0.0;
  double held = 0.0;
};

template <class Unit>
PeriodicOutput periodic_output_around_stop(float rate, FxSettings s, float FxSettings::*lfo_rate,
                                           float right_gain, std::size_t running_from,
                                           std::size_t held_from) {
  constexpr std::size_t period = 48;
  constexpr std::size_t stop_at = 4800;
  constexpr std::size_t length = 9600;
  Unit unit(rate);
  std::vector<StereoSample> out;
  for (std::size_t n = 0; n < length; ++n) {
    if (n == stop_at) s.*lfo_rate = 0.0f;
    const auto x =
        static_cast<float>(std::sin(2.0 * std::numbers::pi * double(n % period) / period));
    out.push_back(unit.process({x, right_gain * x}, s));
  }
  PeriodicOutput result;
  for (std::size_t n = running_from; n + period < stop_at; ++n) {
    result.running =
        std::max<double>(result.running, std::fabs(out[n].left - out[n + period].left));
  }
  for (std::size_t n = held_from; n + period < length; ++n) {
    result.held = std::max<double>(result.held, std::fabs(out[n].left - out[n + period].left));
    result.held = std::max<double>(result.held, std::fabs(out[n].right - out[n + period].right));
  }
  return result;
}

}  // namespace sigwork::test
