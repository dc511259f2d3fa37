#include "sigwork/dsp/delay_line.hpp"

#include <algorithm>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

DelayLine::DelayLine(std::size_t length) : buffer_(length, 0.0f) {}

void DelayLine::clear() noexcept {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  position_ = 0;
}

void DelayLine::write(float sample) noexcept {
  const std::uint64_t n = buffer_.size();
  if (n == 0) return;
  buffer_[position_] = sample;
  position_ += 1;
  if (position_ >= n) position_ = 0;
}

float DelayLine::read(std::uint64_t delay) const noexcept {
  const std::uint64_t n = buffer_.size();
  if (n == 0) return 0.0f;
  // position_ < n, so position_ + n - 1 - (delay % n) lies in 0 .. 2n - 2. Most reads are
  // within the length and skip the division.
  const std::uint64_t wrapped = delay < n ? delay : delay % n;
  std::uint64_t index = position_ + n - 1 - wrapped;
  if (index >= n) index -= n;
  return buffer_[index];
}

float DelayLine::read_cubic(float delay) const noexcept {
  const std::uint64_t n = buffer_.size();
  if (n == 0) return 0.0f;
  const float upper = n > 3 ? static_cast<float>(n - 3) : 1.0f;
  const float d = min_or_ceiling(max_or_floor(delay, 1.0f), upper);
  const std::uint64_t i = saturating_trunc<std::uint64_t>(d);
  const float x = d - static_cast<float>(i);

  const float ym1 = read(i - 1);
  const float y0 = read(i);
  const float y1 = read(i + 1);
  const float y2 = read(i + 2);

  const float wm1 = -x * (x - 1.0f) * (x - 2.0f) / 6.0f;
  const float w0 = (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f;
  const float w1 = -x * (x + 1.0f) * (x - 2.0f) / 2.0f;
  const float w2 = x * (x + 1.0f) * (x - 1.0f) / 6.0f;
  return wm1 * ym1 + w0 * y0 + w1 * y1 + w2 * y2;
}

}  // namespace sigwork
