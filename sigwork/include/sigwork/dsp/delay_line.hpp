#pragma once
// Circular delay line of f32 samples with an integer read and a 4-point Lagrange read.
// Made (allocated) on the thread that builds a unit; written and read on the audio thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sigwork {

class DelayLine {
 public:
  // An empty line: writes are ignored, reads give 0. Does not allocate.
  DelayLine() = default;
  // A zeroed line of `length` samples; allocates once, here.
  explicit DelayLine(std::size_t length);

  // Buffer zeroed, write position 0.
  void clear() noexcept;

  // Stores the sample at the write position and advances it (wrapping at the length).
  void write(float sample) noexcept;

  // The sample at integer delay `delay` (0 = the most recent write), taken modulo the length.
  float read(std::uint64_t delay) const noexcept;

  // 4-point Lagrange read at a fractional delay in samples, clamped to 1 .. length - 3
  // (1 for lines of 3 samples or fewer); a NaN delay reads at 1. Exact at integer delays.
  float read_cubic(float delay) const noexcept;

  std::size_t length() const noexcept { return buffer_.size(); }
  // Index of the slot the next write fills.
  std::uint64_t position() const noexcept { return position_; }

 private:
  std::vector<float> buffer_;
  std::uint64_t position_ = 0;
};

}  // namespace sigwork
