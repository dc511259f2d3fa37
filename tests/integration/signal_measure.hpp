// Measurements of rendered output for the integration tests: pitch and RMS level.
// Test thread only.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace integration {

// Frequency from the rising zero crossings of the signal after two resonant band passes (Q 8)
// at `around_hz`, which keep the partials above it from adding crossings.
inline double pitch_hz(const std::vector<float>& x, double around_hz, double rate) {
  const double w = 2.0 * std::numbers::pi * around_hz / rate;
  const double alpha = std::sin(w) / 16.0;
  const double a0 = 1.0 + alpha;
  std::vector<double> y(x.begin(), x.end());
  for (int pass = 0; pass < 2; ++pass) {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : y) {
      const double out =
          (alpha * v - alpha * x2) / a0 + (2.0 * std::cos(w) * y1 - (1.0 - alpha) * y2) / a0;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = out;
      v = out;
    }
  }
  double first = -1.0, last = -1.0;
  int count = -1;
  for (std::size_t i = 8192; i < y.size(); ++i) {
    if (y[i - 1] < 0.0 && y[i] >= 0.0) {
      const double t = static_cast<double>(i - 1) + y[i - 1] / (y[i - 1] - y[i]);
      if (first < 0.0) first = t;
      last = t;
      ++count;
    }
  }
  return count > 0 ? count * rate / (last - first) : 0.0;
}

inline double rms(const std::vector<float>& x) {
  double sum = 0.0;
  for (const float v : x) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(x.size()));
}

}  // namespace integration
