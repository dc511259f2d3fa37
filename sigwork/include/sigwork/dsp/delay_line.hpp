#pragma once
// Circular delay line of f32 samples with integer, linear and 4-point Lagrange reads.
// Made (allocated) on the thread that builds a unit; written and read on the audio thread.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

// Lagrange weights at fraction x (0..1) of the taps at delays i - 1, i, i + 1, i + 2, lane by
// lane the same arithmetic for a float or a FloatLanes.
template <typename T>
T lagrange(T x, T ym1, T y0, T y1, T y2) noexcept {
  const T wm1 = -x * (x - 1.0f) * (x - 2.0f) / 6.0f;
  const T w0 = (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f;
  const T w1 = -x * (x + 1.0f) * (x - 2.0f) / 2.0f;
  const T w2 = x * (x + 1.0f) * (x - 1.0f) / 6.0f;
  return wm1 * ym1 + w0 * y0 + w1 * y1 + w2 * y2;
}

// Up to four cubic reads (of one line or several) gathered lane by lane with
// DelayLine::gather_cubic and interpolated at once: lane k of `interpolate` is bit for bit the
// read_cubic of the read gathered into lane k. Unfilled lanes read 0.
struct CubicReads {
  using Lanes = std::array<float, 4>;

  Lanes x{};
  Lanes ym1{};
  Lanes y0{};
  Lanes y1{};
  Lanes y2{};

  FloatLanes interpolate() const noexcept {
    return lagrange(vector(x), vector(ym1), vector(y0), vector(y1), vector(y2));
  }

 private:
  static FloatLanes vector(const Lanes& a) noexcept { return FloatLanes{a[0], a[1], a[2], a[3]}; }
};

class DelayLine {
 public:
  // An empty line: writes are ignored, reads give 0. Does not allocate.
  DelayLine() = default;
  // A zeroed line of `length` samples; allocates once, here.
  explicit DelayLine(std::size_t length);

  // Buffer zeroed, write position 0.
  void clear() noexcept;

  // Stores the sample at the write position and advances it (wrapping at the length).
  void write(float sample) noexcept {
    if (length_ == 0) return;
    buffer_[position_] = sample;
    if (position_ < k_mirror) buffer_[position_ + length_] = sample;
    position_ += 1;
    if (position_ >= length_) position_ = 0;
  }

  // write(sample) for each of the samples in turn, stretch by stretch of the ring.
  void write_run(std::span<const float> samples) noexcept {
    if (length_ == 0) return;
    std::size_t done = 0;
    while (done < samples.size()) {
      const std::uint64_t stretch =
          std::min<std::uint64_t>(samples.size() - done, length_ - position_);
      std::copy_n(samples.data() + done, stretch, buffer_.data() + position_);
      const std::uint64_t mirrored = std::min(position_ + stretch, k_mirror);
      for (std::uint64_t slot = position_; slot < mirrored; ++slot)
        buffer_[slot + length_] = buffer_[slot];
      done += stretch;
      position_ += stretch;
      if (position_ >= length_) position_ = 0;
    }
  }

  // The sample at integer delay `delay` (0 = the most recent write), taken modulo the length.
  float read(std::uint64_t delay) const noexcept {
    const std::uint64_t n = length_;
    if (n == 0) return 0.0f;
    // position_ < n, so position_ + n - 1 - (delay % n) lies in 0 .. 2n - 2. Most reads are
    // within the length and skip the division.
    const std::uint64_t wrapped = delay < n ? delay : delay % n;
    std::uint64_t index = position_ + n - 1 - wrapped;
    if (index >= n) index -= n;
    return buffer_[index];
  }

  // 4-point Lagrange read at a fractional delay in samples, clamped to 1 .. length - 3
  // (1 for lines of 3 samples or fewer); a NaN delay reads at 1. Exact at integer delays.
  float read_cubic(float delay) const noexcept {
    const CubicTaps t = cubic_taps(delay);
    return lagrange(t.x, t.ym1, t.y0, t.y1, t.y2);
  }

  // Places the fraction and taps of read_cubic(delay) in lane `lane` (0..3) of `reads`.
  void gather_cubic(float delay, CubicReads& reads, int lane) const noexcept {
    const CubicTaps t = cubic_taps(delay);
    reads.x[lane] = t.x;
    reads.ym1[lane] = t.ym1;
    reads.y0[lane] = t.y0;
    reads.y1[lane] = t.y1;
    reads.y2[lane] = t.y2;
  }

  // Most reads one read_cubic_run call takes.
  static constexpr std::size_t k_max_run_reads = 32;

  // The reads of a run made before its writes: out[j] = read_cubic(delays[j]) as the line
  // reads it after j more writes, for the first min(sizes, k_max_run_reads) values. Each read
  // must reach only samples written before the run (its delay, once clamped, at least the
  // run's length + 1) and the line hold 4 samples or more. The fractions and taps are gathered
  // first, so that the interpolations run across the reads as vectors; a slowly moving delay
  // keeps its whole part through a run, and then the taps of the reads are successive slots.
  void read_cubic_run(std::span<const float> delays, std::span<float> out) const noexcept {
    const std::size_t n = std::min({delays.size(), out.size(), k_max_run_reads});
    if (n == 0) return;
    std::array<float, k_max_run_reads> x;
    // The clamped delay (1 .. length - 3, lines far shorter than 2^31 samples) has a 32-bit
    // whole part, which converts across the reads as vectors.
    std::array<std::int32_t, k_max_run_reads> whole;
    // Compared with the first read's whole part taken apart from the array, so that no load
    // waits on the stores of the same pass.
    const float first_delay = cubic_delay(delays[0]);
    const auto first_whole = static_cast<std::int32_t>(first_delay);
    std::int32_t whole_moved = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const float d = cubic_delay(delays[j]);
      whole[j] = static_cast<std::int32_t>(d);
      x[j] = d - static_cast<float>(whole[j]);
      whole_moved |= whole[j] ^ first_whole;
    }
    // cubic_taps after j writes, the tap slots across the reads as vectors: the slots, below
    // 2 * length + k_max_run_reads, fit 32 bits for lines under 2^31 samples; the read lying
    // beyond the writes, one wrap suffices.
    const auto length = static_cast<std::uint32_t>(length_);
    const auto base = static_cast<std::uint32_t>(position_ + length_ - k_mirror);
    const auto slot_of = [&](std::size_t j) {
      const std::uint32_t slot =
          base + static_cast<std::uint32_t>(j) - static_cast<std::uint32_t>(whole[j]);
      return slot >= length ? slot - length : slot;
    };
    const std::uint32_t first_slot = slot_of(0);
    if (whole_moved == 0 && first_slot + n <= length_) {
      const float* taps = buffer_.data() + first_slot;
      for (std::size_t j = 0; j < n; ++j) {
        out[j] = lagrange(x[j], taps[j + 3], taps[j + 2], taps[j + 1], taps[j]);
      }
      return;
    }
    std::array<std::uint32_t, k_max_run_reads> first;
    for (std::size_t j = 0; j < n; ++j) first[j] = slot_of(j);
    std::array<float, k_max_run_reads> ym1;
    std::array<float, k_max_run_reads> y0;
    std::array<float, k_max_run_reads> y1;
    std::array<float, k_max_run_reads> y2;
    for (std::size_t j = 0; j < n; ++j) {
      const float* taps = buffer_.data() + first[j];
      ym1[j] = taps[3];
      y0[j] = taps[2];
      y1[j] = taps[1];
      y2[j] = taps[0];
    }
    for (std::size_t j = 0; j < n; ++j) out[j] = lagrange(x[j], ym1[j], y0[j], y1[j], y2[j]);
  }

  // Whether read_cubic_run may take these delays as a run of delays.size() reads: the line
  // holds 4 samples or more and each delay, once clamped, is at least the run's length + 1.
  bool run_reads_behind_writes(std::span<const float> delays) const noexcept {
    if (length_ <= k_mirror) return false;
    const auto shortest = static_cast<float>(delays.size() + 1);
    // Without early exit, so that the comparisons run as vectors.
    bool behind = true;
    for (const float delay : delays) {
      behind &= cubic_delay(delay) >= shortest;
    }
    return behind;
  }

  // Linear interpolation between integer delays at a fractional delay in samples, clamped to
  // 0 .. length - 1 (a NaN delay reads at 0). Exact at integer delays.
  float read_linear(float delay) const noexcept {
    const float d = clamp_or_low(delay, 0.0f, linear_limit_);
    // The signed whole part converts back to float without the unsigned conversion's branch.
    const auto whole = static_cast<std::int64_t>(d);
    const auto i = static_cast<std::uint64_t>(whole);
    const float f = d - static_cast<float>(whole);
    // The tap after the oldest sample (only at the limit) wraps round to the newest.
    if (i + 1 >= length_) return read(i) * (1.0f - f) + read(i + 1) * f;
    // Slot of the tap at delay i + 1; the tap at delay i follows it (in the mirror at the end).
    std::uint64_t first = position_ + length_ - 2 - i;
    if (first >= length_) first -= length_;
    return buffer_[first + 1] * (1.0f - f) + buffer_[first] * f;
  }

  std::size_t length() const noexcept { return length_; }
  // Index of the slot the next write fills.
  std::uint64_t position() const noexcept { return position_; }

 private:
  struct CubicTaps {
    float x = 0.0f;
    float ym1 = 0.0f;
    float y0 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
  };

  // Slots 0 .. k_mirror - 1 are repeated after the last one, so that the four taps of a
  // cubic read are contiguous.
  static constexpr std::uint64_t k_mirror = 3;

  // A cubic read's delay kept within 1 .. length - 3 (a NaN delay reads at 1).
  float cubic_delay(float delay) const noexcept {
    return min_or_ceiling(max_or_floor(delay, 1.0f), cubic_limit_);
  }
  // Fraction and taps (at delays i - 1 .. i + 2) of a cubic read.
  CubicTaps cubic_taps(float delay) const noexcept {
    if (length_ <= k_mirror) return short_cubic_taps();
    const float d = cubic_delay(delay);
    const auto whole = static_cast<std::int64_t>(d);  // 1 .. length - 3
    const auto i = static_cast<std::uint64_t>(whole);
    // Slot of the tap at delay i + 2; the three taps after it run on into the mirror.
    std::uint64_t first = position_ + length_ - k_mirror - i;
    if (first >= length_) first -= length_;
    const float* taps = buffer_.data() + first;
    return {d - static_cast<float>(whole), taps[3], taps[2], taps[1], taps[0]};
  }

  // cubic_taps of a line of 0 .. 3 samples: every delay clamps to 1 and the taps at delays
  // 2 and 3 wrap round.
  CubicTaps short_cubic_taps() const noexcept;

  std::vector<float> buffer_;  // length_ slots and the mirror (empty for an empty line)
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
  // length_ - 3 as a float (rounded down where inexact), for lines of 4 samples or more.
  float cubic_limit_ = 1.0f;
  float linear_limit_ = 0.0f;  // length_ - 1 as a float (0 for an empty line)
};

}  // namespace sigwork
