#include "plugkit/event_queue.hpp"

#include <algorithm>

namespace plugkit {

EventQueue::EventQueue(std::size_t capacity) : events_(std::max<std::size_t>(capacity, 1)) {}

bool EventQueue::try_push(const NoteEvent& event) noexcept {
  if (count_ == events_.size()) {
    ++dropped_;
    return false;
  }
  events_[count_++] = event;
  return true;
}

void EventQueue::begin_block(std::uint32_t block_length) noexcept {
  block_length_ = block_length;
  // Insertion sort: stable, in place, and linear for the already ordered lists hosts send.
  for (std::size_t i = read_ + 1; i < count_; ++i) {
    const NoteEvent event = events_[i];
    std::size_t j = i;
    while (j > read_ && events_[j - 1].timing > event.timing) {
      events_[j] = events_[j - 1];
      --j;
    }
    events_[j] = event;
  }
  if (block_length == 0) return;
  for (std::size_t i = read_; i < count_; ++i) {
    events_[i].timing = std::min(events_[i].timing, block_length - 1);
  }
}

void EventQueue::end_block() noexcept {
  if (block_length_ != 0) {
    clear();
    return;
  }
  // Nothing could be applied in a block without samples: move what is left to the front, due at
  // the next block's first sample.
  const std::size_t left = count_ - read_;
  std::copy(events_.begin() + static_cast<std::ptrdiff_t>(read_),
            events_.begin() + static_cast<std::ptrdiff_t>(count_), events_.begin());
  for (std::size_t i = 0; i < left; ++i) events_[i].timing = 0;
  read_ = 0;
  count_ = left;
}

void EventQueue::clear() noexcept {
  count_ = 0;
  read_ = 0;
}

const NoteEvent* EventQueue::next_event_at(std::uint32_t sample) noexcept {
  if (read_ == count_ || events_[read_].timing > sample) return nullptr;
  return &events_[read_++];
}

const NoteEvent* EventQueue::next_event() noexcept {
  if (read_ == count_) return nullptr;
  return &events_[read_++];
}

const NoteEvent* EventQueue::peek() const noexcept {
  return read_ == count_ ? nullptr : &events_[read_];
}

}  // namespace plugkit
