#pragma once
// Delay of a fixed whole number of samples, a ring exactly that long: each step reads the
// sample stored `delay` steps ago and stores the new one in its place. Made (allocated) on
// the thread that builds a unit; stepped on the audio thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sigwork {

class FixedDelay {
 public:
  // A delay of one sample.
  FixedDelay() : FixedDelay(1) {}
  // A zeroed ring for a delay of `delay` samples (0 counts as 1); allocates once, here.
  explicit FixedDelay(std::uint32_t delay)
      : buffer_(std::max<std::uint32_t>(delay, 1), 0.0f), size_(buffer_.size()) {}

  void clear() noexcept {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    index_ = 0;
  }

  // The sample stored `delay` steps ago (0 until that many steps have been taken).
  float oldest() const noexcept { return buffer_[index_]; }

  // The sample stored `age` steps before the newest (0 = the newest), the age limited to
  // delay - 1.
  float tap(std::uint32_t age) const noexcept {
    const std::size_t back = std::min<std::size_t>(age, size_ - 1) + 1;
    return buffer_[index_ >= back ? index_ - back : index_ + size_ - back];
  }

  // Stores the sample in the oldest one's place and moves on one step.
  void push(float sample) noexcept {
    buffer_[index_] = sample;
    index_ += 1;
    if (index_ == size_) index_ = 0;
  }

  // `count` steps at once (at most the delay, so that no step reads what another stores):
  // steps(slots, first, size) is called for each stretch of the ring in turn, `size` slots
  // from `slots` for the steps first .. first + size - 1. Each slot holds the sample its step
  // reads and is to be given the sample it stores.
  template <typename Steps>
  void push_run(std::size_t count, Steps&& steps) noexcept {
    const std::size_t head = std::min(count, size_ - index_);
    steps(buffer_.data() + index_, std::size_t{0}, head);
    if (head < count) steps(buffer_.data(), head, count - head);
    index_ += count;
    if (index_ >= size_) index_ -= size_;
  }

  std::uint32_t delay() const noexcept { return static_cast<std::uint32_t>(size_); }

 private:
  std::vector<float> buffer_;
  std::size_t size_ = 0;  // buffer_.size(), kept at hand for the per-sample wrap
  std::size_t index_ = 0;
};

}  // namespace sigwork
