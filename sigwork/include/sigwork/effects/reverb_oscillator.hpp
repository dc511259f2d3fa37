#pragma once
// Slow sine/cosine oscillator of the reverb engines' line modulation: a rotation per sample
// with a periodic renormalisation, so no sin or cos runs per sample. Audio thread.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace sigwork {

class ReverbOscillator {
 public:
  ReverbOscillator() = default;
  // Starts at start_phase radians and turns at frequency_hz at sample_rate (Hz, > 0).
  ReverbOscillator(double start_phase, double frequency_hz, float sample_rate)
      : sin_(static_cast<float>(std::sin(start_phase))),
        cos_(static_cast<float>(std::cos(start_phase))),
        rotation_sin_(static_cast<float>(std::sin(rotation(frequency_hz, sample_rate)))),
        rotation_cos_(static_cast<float>(std::cos(rotation(frequency_hz, sample_rate)))) {}

  // One sample on; every 4096 samples the pair is scaled back to unit length.
  void advance() noexcept {
    const float s = sin_ * rotation_cos_ + cos_ * rotation_sin_;
    const float c = cos_ * rotation_cos_ - sin_ * rotation_sin_;
    sin_ = s;
    cos_ = c;
    counter_ += 1;
    if (counter_ >= k_renormalise_period) {
      counter_ = 0;
      const float norm = 1.0f / std::sqrt(s * s + c * c);
      sin_ *= norm;
      cos_ *= norm;
    }
  }

  float sin() const noexcept { return sin_; }
  float cos() const noexcept { return cos_; }

 private:
  static constexpr std::uint32_t k_renormalise_period = 4096;

  static double rotation(double frequency_hz, float sample_rate) noexcept {
    return 2.0 * std::numbers::pi * frequency_hz / sample_rate;
  }

  float sin_ = 0.0f;
  float cos_ = 1.0f;
  float rotation_sin_ = 0.0f;
  float rotation_cos_ = 1.0f;
  std::uint32_t counter_ = 0;
};

}  // namespace sigwork
