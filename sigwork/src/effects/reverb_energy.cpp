/*
 * Estimates loop energy gain by averaging over octave-spaced frequencies, with the damping
 * filter's response evaluated at each.
 */
#include "reverb_energy.hpp"

#include <complex>
#include <numbers>

namespace sigwork {

double mean_loop_energy(double mean_gain, double mean_pole, double mean_blend,
                        double sample_rate) noexcept {
  const double g2 = mean_gain * mean_gain;
  double sum = 0.0;
  int count = 0;
  double f = 31.25;
  // The first frequency is taken unconditionally, so count is never 0. At 48 kHz nine are
  // averaged.
  do {
    const double w = 2.0 * std::numbers::pi * f / sample_rate;
    const std::complex<double> h =
        (1.0 - mean_pole) * (1.0 - mean_blend) / (1.0 - mean_pole * std::polar(1.0, -w)) +
        mean_blend;
    sum += 1.0 / (1.0 - g2 * std::norm(h));
    count += 1;
    f *= 2.0;
  } while (f <= 8000.0 && f < 0.45 * sample_rate);
  return sum / count;
}

}  // namespace sigwork
