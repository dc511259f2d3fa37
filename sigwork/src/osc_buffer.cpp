#include "sigwork/osc_buffer.hpp"

namespace sigwork {

OscBuffer::OscBuffer() noexcept {
  for (auto& s : samples_) s.store(0.0f, std::memory_order_relaxed);
}

std::uint64_t OscBuffer::relocated_start(std::uint64_t next, std::uint64_t start) const noexcept {
  // An edge `age` samples back (the sample at next - age) has its 1024 samples written when
  // age >= 1024; ages up to the current start's distance minus one keep the window moving.
  const std::uint64_t oldest = ((next - start) & k_mask) - 1;
  for (std::uint64_t age = k_window; age <= oldest; ++age) {
    const std::uint64_t index = (next - age) & k_mask;
    if (edge_at_[index]) return index;
  }
  return (next + k_window) & k_mask;
}

void OscBuffer::push(float x) noexcept {
  // Armed by a sample at or below 0, fired by the first above the trigger level: a slow or
  // quiet signal, which never jumps from 0 past the level in one sample, still triggers.
  const bool edge = armed_ && x > k_trigger_level;
  if (x <= 0.0f) {
    armed_ = true;
  } else if (edge) {
    armed_ = false;
  }
  if (pending_ < 0 && edge) pending_ = static_cast<std::int64_t>(write_);
  edge_at_[write_] = edge;
  samples_[write_].store(x, std::memory_order_relaxed);
  const std::uint64_t next = write_ + 1;
  const std::uint64_t start = start_.load(std::memory_order_relaxed);
  if (pending_ >= 0 && ((next - static_cast<std::uint64_t>(pending_)) & k_mask) == k_window) {
    // The trigger sample and the 1023 after it are written.
    start_.store(static_cast<std::uint64_t>(pending_), std::memory_order_relaxed);
    pending_ = -1;
  } else if (((next - start) & k_mask) == k_mask) {
    // The writer is about to reach the window's first sample.
    start_.store(relocated_start(next, start), std::memory_order_relaxed);
  }
  write_ = next & k_mask;
}

std::array<float, OscBuffer::k_window> OscBuffer::snapshot() const noexcept {
  std::array<float, k_window> out;
  const std::uint64_t start = start_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < k_window; ++i) {
    out[i] = samples_[(start + i) & k_mask].load(std::memory_order_relaxed);
  }
  return out;
}

}  // namespace sigwork
