// A bounded single-producer single-consumer queue of plain values, lock-free.
// One producer thread and one consumer thread at a time; never allocates after construction.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace plugkit {

template <typename T, std::size_t Capacity>
class SpscQueue {
 public:
  // Producer: false when the queue is full (the value is not stored).
  bool try_push(const T& value) noexcept {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t next = (head + 1) % slots;
    if (next == tail_.load(std::memory_order_acquire)) return false;
    items_[head] = value;
    head_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer: the oldest value, or nullopt when empty.
  std::optional<T> try_pop() noexcept {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return std::nullopt;
    const T value = items_[tail];
    tail_.store((tail + 1) % slots, std::memory_order_release);
    return value;
  }

  bool empty() const noexcept {
    return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire);
  }

 private:
  static constexpr std::size_t slots = Capacity + 1;

  std::array<T, slots> items_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};

}  // namespace plugkit
