#pragma once
// Kaiser-windowed magnitude spectrum (FFTW, single precision) for spectral tests.
// Test thread only.

#include <fftw3.h>

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "support/tone_measure.hpp"

namespace sigwork::test {

// |X[k]| for k = 0 .. n/2, scaled so that a sine of amplitude A peaks at about A.
class Spectrum {
 public:
  explicit Spectrum(std::size_t n)
      : n_(n),
        window_(kaiser_window(n)),
        in_(fftwf_alloc_real(n)),
        out_(fftwf_alloc_complex(n / 2 + 1)),
        plan_(fftwf_plan_dft_r2c_1d(static_cast<int>(n), in_, out_, FFTW_ESTIMATE)) {
    for (const double w : window_) window_sum_ += w;
  }
  ~Spectrum() {
    fftwf_destroy_plan(plan_);
    fftwf_free(in_);
    fftwf_free(out_);
  }
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;

  std::vector<double> magnitudes(std::span<const float> signal) {
    for (std::size_t i = 0; i < n_; ++i) {
      in_[i] = static_cast<float>(static_cast<double>(signal[i]) * window_[i]);
    }
    fftwf_execute(plan_);
    std::vector<double> mag(n_ / 2 + 1);
    for (std::size_t k = 0; k < mag.size(); ++k) {
      mag[k] = 2.0 * std::hypot(out_[k][0], out_[k][1]) / window_sum_;
    }
    return mag;
  }

 private:
  std::size_t n_;
  std::vector<double> window_;
  double window_sum_ = 0.0;
  float* in_;
  fftwf_complex* out_;
  fftwf_plan plan_;
};

}  // namespace sigwork::test
