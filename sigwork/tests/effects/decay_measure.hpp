#pragma once
// Test helpers for the reverb engines: an impulse response render and its 60 dB decay time
// measured from the Schroeder curve, optionally of the low band only. Test thread only.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace sigwork::test {

// Two cascaded second-order Butterworth low passes (direct form I, double precision).
inline std::vector<double> low_passed(const std::vector<double>& x, double cutoff_hz,
                                      double sample_rate) {
  const double w = 2.0 * std::numbers::pi * cutoff_hz / sample_rate;
  const double alpha = std::sin(w) / std::sqrt(2.0);
  const double c = std::cos(w);
  const double a0 = 1.0 + alpha;
  const double b0 = (1.0 - c) / 2.0 / a0, b1 = (1.0 - c) / a0, b2 = b0;
  const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
  std::vector<double> y = x;
  for (int pass = 0; pass < 2; ++pass) {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : y) {
      const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = out;
      v = out;
    }
  }
  return y;
}

// 60 dB decay time in seconds from the backward-integrated energy of the response, fitted
// by least squares between from_db and to_db (negative, from_db > to_db). Returns NaN when
// the curve never gets there.
inline double decay_time_60(const std::vector<double>& response, double sample_rate, double from_db,
                            double to_db) {
  std::vector<double> curve(response.size());
  double tail = 0.0;
  for (std::size_t i = response.size(); i-- > 0;) {
    tail += response[i] * response[i];
    curve[i] = tail;
  }
  if (tail <= 0.0) return std::nan("");
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  double count = 0.0;
  bool reached_end = false;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const double db = 10.0 * std::log10(curve[i] / curve[0]);
    if (db > from_db) continue;
    if (db < to_db) {
      reached_end = true;
      break;
    }
    const double t = static_cast<double>(i) / sample_rate;
    sx += t;
    sy += db;
    sxx += t * t;
    sxy += t * db;
    count += 1.0;
  }
  if (!reached_end || count < 2.0) return std::nan("");
  const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
  return -60.0 / slope;
}

}  // namespace sigwork::test
