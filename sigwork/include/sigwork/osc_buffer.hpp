#pragma once
// Oscilloscope capture: a 2048-sample ring of the mono output with a rising-edge trigger that
// picks the 1024-sample window the editor draws. push: audio thread; snapshot: editor thread
// (lock-free; a snapshot taken during a push may mix two moments).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sigwork {

class OscBuffer {
 public:
  static constexpr std::size_t k_ring = 2048;
  static constexpr std::size_t k_window = 1024;
  // A rising edge: the first sample above this after a sample at or below 0.
  static constexpr float k_trigger_level = 0.01f;

  OscBuffer() noexcept;

  // One output sample. Audio thread. A rising edge becomes the pending trigger when none is
  // pending; once it and the 1023 samples after it are written, the window starts there.
  // When the writer is about to overwrite the window's first sample, the window moves to the
  // newest rising edge whose 1024 samples are complete, or else to the newest 1024 samples.
  void push(float x) noexcept;

  // The displayed window: element i = ring[(start + i) mod 2048]. Editor thread.
  std::array<float, k_window> snapshot() const noexcept;

 private:
  static constexpr std::uint64_t k_mask = k_ring - 1;

  // Ring index of the newest complete rising-edge window that lies after the current start,
  // or the newest 1024 samples when there is none.
  std::uint64_t relocated_start(std::uint64_t next, std::uint64_t start) const noexcept;

  std::array<std::atomic<float>, k_ring> samples_;
  std::atomic<std::uint64_t> start_{0};
  // Audio thread only.
  std::uint64_t write_ = 0;
  std::int64_t pending_ = -1;  // trigger waiting to mature, -1 for none
  bool armed_ = true;  // a sample at or below 0 came since the last edge (0 before the first)
  std::array<bool, k_ring> edge_at_{};  // the sample at this ring index began a rising edge
};

}  // namespace sigwork
