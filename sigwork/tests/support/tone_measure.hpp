#pragma once
// Test helpers that measure rendered signals: windowed single-frequency amplitude, RMS,
// and a direct-form biquad to run designed coefficients. Test thread only.

#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>
#include <span>
#include <vector>

#include "sigwork/dsp/biquad_design.hpp"

namespace sigwork::test {

// Zeroth-order modified Bessel function (series), for the Kaiser window.
inline double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 200; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// Kaiser window; beta 20 keeps side lobes below about -140 dB, so products 140 dB down
// are still visible a few dozen bins away from a strong component.
inline std::vector<double> kaiser_window(std::size_t n, double beta = 20.0) {
  std::vector<double> w(n);
  const double denom = bessel_i0(beta);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
    w[i] = bessel_i0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / denom;
  }
  return w;
}

// The beta-20 window of length n, computed once per length.
inline const std::vector<double>& cached_kaiser_window(std::size_t n) {
  static std::map<std::size_t, std::vector<double>> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, kaiser_window(n)).first;
  return it->second;
}

// Peak amplitude of the component at frequency_hz (a Kaiser-windowed DFT at exactly that
// frequency, normalised so that a sine of amplitude A reads A).
template <typename T>
double tone_amplitude(std::span<const T> signal, double frequency_hz, double sample_rate) {
  const std::vector<double>& w = cached_kaiser_window(signal.size());
  double re = 0.0;
  double im = 0.0;
  double wsum = 0.0;
  const double step = 2.0 * std::numbers::pi * frequency_hz / sample_rate;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double ph = step * static_cast<double>(i);
    re += w[i] * static_cast<double>(signal[i]) * std::cos(ph);
    im -= w[i] * static_cast<double>(signal[i]) * std::sin(ph);
    wsum += w[i];
  }
  return 2.0 * std::hypot(re, im) / wsum;
}

template <typename T>
double mean(std::span<const T> signal) {
  double sum = 0.0;
  for (const T v : signal) sum += static_cast<double>(v);
  return sum / static_cast<double>(signal.size());
}

inline double to_db(double ratio) {
  return 20.0 * std::log10(ratio);
}

// Runs a sine of amplitude 1 at frequency_hz through the section (direct form I, double
// precision) and returns the measured gain in dB after the transient has died away.
inline double measured_biquad_gain_db(const BiquadCoefficients& c, double frequency_hz,
                                      double sample_rate) {
  const std::size_t settle = 16384;
  const std::size_t length = 16384;
  std::vector<double> out;
  out.reserve(length);
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  const double step = 2.0 * std::numbers::pi * frequency_hz / sample_rate;
  for (std::size_t n = 0; n < settle + length; ++n) {
    const double x = std::sin(step * static_cast<double>(n));
    const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    if (n >= settle) out.push_back(y);
  }
  return to_db(tone_amplitude(std::span<const double>(out), frequency_hz, sample_rate));
}

// Frequency of a periodic signal from its rising zero crossings: the crossing times (linear
// interpolation between samples) are fitted by a straight line whose slope is the period.
class ZeroCrossingFrequency {
 public:
  void push(double x) {
    if (n_ > 0 && previous_ < 0.0 && x >= 0.0) {
      const double t = static_cast<double>(n_ - 1) + previous_ / (previous_ - x);
      const double k = static_cast<double>(count_);
      sum_k_ += k;
      sum_t_ += t;
      sum_kk_ += k * k;
      sum_kt_ += k * t;
      ++count_;
    }
    previous_ = x;
    ++n_;
  }
  // Cycles per sample; 0 with fewer than three crossings.
  double cycles_per_sample() const {
    if (count_ < 3) return 0.0;
    const double c = static_cast<double>(count_);
    const double period = (c * sum_kt_ - sum_k_ * sum_t_) / (c * sum_kk_ - sum_k_ * sum_k_);
    return 1.0 / period;
  }
  std::size_t crossings() const { return count_; }

 private:
  double previous_ = 0.0;
  std::size_t n_ = 0;
  std::size_t count_ = 0;
  double sum_k_ = 0.0, sum_t_ = 0.0, sum_kk_ = 0.0, sum_kt_ = 0.0;
};

inline double cents(double measured, double expected) {
  return 1200.0 * std::log2(measured / expected);
}

}  // namespace sigwork::test
