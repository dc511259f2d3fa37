#pragma once
// Slow sine/cosine oscillators of the reverb engines' line modulation, N side by side: a
// rotation per sample with a periodic renormalisation, so no sin or cos runs per sample.
// Audio thread.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace sigwork {

template <std::size_t N>
class ReverbOscillators {
 public:
  ReverbOscillators() = default;
  // Oscillator i starts at start_phases[i] radians and turns at frequencies_hz[i] at
  // sample_rate (Hz, > 0).
  ReverbOscillators(const std::array<double, N>& start_phases,
                    const std::array<double, N>& frequencies_hz, float sample_rate) {
    for (std::size_t i = 0; i < N; ++i) {
      const double turn = 2.0 * std::numbers::pi * frequencies_hz[i] / sample_rate;
      sin_[i] = static_cast<float>(std::sin(start_phases[i]));
      cos_[i] = static_cast<float>(std::cos(start_phases[i]));
      rotation_sin_[i] = static_cast<float>(std::sin(turn));
      rotation_cos_[i] = static_cast<float>(std::cos(turn));
    }
  }

  // One sample on; every 4096 samples each pair is scaled back to unit length.
  void advance() noexcept {
    for (std::size_t i = 0; i < N; ++i) {
      const float s = sin_[i] * rotation_cos_[i] + cos_[i] * rotation_sin_[i];
      const float c = cos_[i] * rotation_cos_[i] - sin_[i] * rotation_sin_[i];
      sin_[i] = s;
      cos_[i] = c;
    }
    counter_ += 1;
    if (counter_ >= k_renormalise_period) {
      counter_ = 0;
      for (std::size_t i = 0; i < N; ++i) {
        const float norm = 1.0f / std::sqrt(sin_[i] * sin_[i] + cos_[i] * cos_[i]);
        sin_[i] *= norm;
        cos_[i] *= norm;
      }
    }
  }

  const std::array<float, N>& sin() const noexcept { return sin_; }
  const std::array<float, N>& cos() const noexcept { return cos_; }

 private:
  static constexpr std::uint32_t k_renormalise_period = 4096;

  static constexpr std::array<float, N> filled(float value) noexcept {
    std::array<float, N> a{};
    a.fill(value);
    return a;
  }

  std::array<float, N> sin_ = filled(0.0f);
  std::array<float, N> cos_ = filled(1.0f);
  std::array<float, N> rotation_sin_ = filled(0.0f);
  std::array<float, N> rotation_cos_ = filled(1.0f);
  std::uint32_t counter_ = 0;
};

}  // namespace sigwork
