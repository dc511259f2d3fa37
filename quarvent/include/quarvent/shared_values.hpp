#pragma once
// Live values that the audio thread publishes once per block and the editor reads
// without a lock: the 13 modulation source values and the 64 modulation offsets.

#include <array>
#include <atomic>
#include <cstddef>

namespace quarvent {

inline constexpr std::size_t k_mod_source_values = 13;  // indexed by ModSource
inline constexpr std::size_t k_mod_offsets = 64;        // indexed by ModDestination value

// Plain (relaxed) stores by the audio thread, plain loads by the editor; a reader may
// see a mix of two blocks.
using ModSourceValues = std::array<std::atomic<float>, k_mod_source_values>;
using ModOffsets = std::array<std::atomic<float>, k_mod_offsets>;

// Element i, or 0 when i is beyond the array. Editor thread.
template <std::size_t N>
float shared_value_at(const std::array<std::atomic<float>, N>& values, std::size_t i) noexcept {
  return i < N ? values[i].load(std::memory_order_relaxed) : 0.0f;
}

// destination[k] = source[k] for k < count (and within the source), else 0, for every
// element of the destination. Audio thread.
template <std::size_t N, std::size_t M>
void copy_zero_padded(std::array<std::atomic<float>, N>& destination,
                      const std::array<float, M>& source, std::size_t count) noexcept {
  for (std::size_t k = 0; k < N; ++k) {
    destination[k].store(k < count && k < M ? source[k] : 0.0f, std::memory_order_relaxed);
  }
}

}  // namespace quarvent
