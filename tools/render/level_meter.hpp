#pragma once
// The levels a render's summary reports (peak, RMS, samples past full scale,
// non-finite samples), gathered block by block as the render is written. Main thread.

#include <cstdint>
#include <span>

namespace render {

class LevelMeter {
 public:
  void add(std::span<const float> samples);

  double peak() const { return peak_; }  // linear, 1.0 is full scale
  double rms() const;
  // Samples beyond full scale, which a PCM file clips.
  std::uint64_t clipped() const { return clipped_; }
  bool all_finite() const { return non_finite_ == 0; }

 private:
  double peak_ = 0.0;
  double sum_squares_ = 0.0;
  std::uint64_t count_ = 0;
  std::uint64_t clipped_ = 0;
  std::uint64_t non_finite_ = 0;
};

}  // namespace render
