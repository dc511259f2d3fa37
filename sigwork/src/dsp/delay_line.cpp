#include "sigwork/dsp/delay_line.hpp"

#include <algorithm>

namespace sigwork {

DelayLine::DelayLine(std::size_t length)
    : buffer_(length > 0 ? length + k_mirror : 0, 0.0f),
      length_(length),
      cubic_limit_(length > k_mirror ? static_cast<float>(length - k_mirror) : 1.0f) {}

void DelayLine::clear() noexcept {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  position_ = 0;
}

float DelayLine::read_cubic_short() const noexcept {
  if (length_ == 0) return 0.0f;
  return lagrange(0.0f, read(0), read(1), read(2), read(3));
}

}  // namespace sigwork
