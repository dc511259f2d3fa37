/*
 * Limits stereo peaks by delaying the signal while its gain is prepared. limit() turns the louder
 * channel into a target gain, takes the lowest target of the last window_ samples, follows it with
 * instant attack and exponential release, then averages that gain over window_ samples. The output
 * is window_ - 1 samples old, so each gain in its average already allows for its peak.
 */
#include "sigwork/effects/output_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace sigwork {
namespace {

constexpr double k_window_seconds = 0.005;
constexpr double k_release_seconds = 0.05;
// The longest window the rings are sized for (5 ms at 768 kHz); keeps an absurd rate from
// asking for an unbounded allocation.
constexpr double k_max_window = 3840.0;

std::size_t window_for(float sample_rate) noexcept {
  const double w = std::round(k_window_seconds * static_cast<double>(sample_rate));
  // At 48 kHz the window is 240 samples.
  if (!(w >= 1.0)) return 1;  // also a NaN rate
  return static_cast<std::size_t>(std::min(w, k_max_window));
}

double release_for(float sample_rate) noexcept {
  const double fs = static_cast<double>(sample_rate);
  if (!std::isfinite(fs) || fs <= 0.0) return 0.0;
  return std::exp(-1.0 / (k_release_seconds * fs));
}

float magnitude_or_zero(float x) noexcept {
  return std::isnan(x) ? 0.0f : std::fabs(x);
}

}  // namespace

OutputLimiter::OutputLimiter(float sample_rate)
    : minima_(window_for(sample_rate)),
      averages_(window_for(sample_rate), 1.0),
      delay_(window_for(sample_rate)),
      window_(window_for(sample_rate)),
      release_(release_for(sample_rate)),
      sum_(static_cast<double>(window_)) {}

void OutputLimiter::reset() noexcept {
  head_ = 0;
  length_ = 0;
  counter_ = 0;
  gain_ = 1.0;
  std::fill(averages_.begin(), averages_.end(), 1.0);
  // The running sum has to match the averages just filled with 1.
  sum_ = static_cast<double>(window_);
  std::fill(delay_.begin(), delay_.end(), StereoSample{});
  position_ = 0;
}

StereoSample OutputLimiter::process_sample(bool engaged, StereoSample in) noexcept {
  return engaged ? limit(in) : in;
}

StereoSample OutputLimiter::limit(StereoSample in) noexcept {
  const std::uint64_t w = window_;
  const float peak = std::max(magnitude_or_zero(in.left), magnitude_or_zero(in.right));
  const float target = peak > k_ceiling ? k_ceiling / peak : 1.0f;

  while (length_ > 0 && minima_[(head_ + length_ - 1) % w].gain >= target) --length_;
  // The queue holds gains rising from front to back, so once expired entries leave, the front is
  // the window's minimum.
  while (length_ > 0 && minima_[head_].index + w <= counter_) {
    head_ = (head_ + 1) % w;
    --length_;
  }
  if (length_ < w) {
    minima_[(head_ + length_) % w] = {counter_, target};
    ++length_;
  }
  const double m = length_ > 0 ? static_cast<double>(minima_[head_].gain) : 1.0;
  ++counter_;

  // The gain never exceeds m: it drops at once and recovers from below.
  gain_ = m < gain_ ? m : (gain_ - m) * release_ + m;

  sum_ += gain_ - averages_[position_];
  averages_[position_] = gain_;
  const auto r = static_cast<float>(sum_ / static_cast<double>(w));

  delay_[position_] = in;
  position_ = (position_ + 1) % w;
  // After the advance, position_ points at the oldest stored sample.
  const StereoSample out = delay_[position_];
  return {out.left * r, out.right * r};
}

}  // namespace sigwork
