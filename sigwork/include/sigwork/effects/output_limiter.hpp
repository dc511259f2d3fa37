#pragma once
// Look-ahead peak limiter of the stereo output (ceiling -1 dB), the plug-in's last per-sample
// stage. Built (allocated) off the audio thread; processed and reset on the audio thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sigwork/dsp/stereo_sample.hpp"

namespace sigwork {

class OutputLimiter {
 public:
  static constexpr float k_ceiling = 0.8912509f;  // 10^(-1/20)

  // Window W = max(round(0.005 * sample_rate), 1) samples (1 for a rate that is not a number,
  // at most the window of 768 kHz); release time constant 50 ms. Allocates the rings.
  explicit OutputLimiter(float sample_rate);

  // Queue, counter, gain, averages and delay ring back to their start; window and release stay.
  void reset() noexcept;

  // While `engaged` is false (every state the plug-in reaches) the pair is returned unchanged,
  // without delay, and no state is touched. Engaged, the pair is delayed by W - 1 samples and
  // scaled so that peaks stay under the ceiling.
  StereoSample process_sample(bool engaged, StereoSample in) noexcept;

  std::size_t window() const noexcept { return window_; }

 private:
  struct Minimum {
    std::uint64_t index = 0;
    float gain = 1.0f;
  };

  StereoSample limit(StereoSample in) noexcept;

  std::vector<Minimum> minima_;   // deque (head_, length_), gains rising front to back
  std::vector<double> averages_;  // moving-average ring of gains
  std::vector<StereoSample> delay_;
  std::size_t window_ = 1;
  double release_ = 0.0;
  std::uint64_t head_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t counter_ = 0;
  double gain_ = 1.0;
  double sum_ = 1.0;
  std::uint64_t position_ = 0;
};

}  // namespace sigwork
