#include "plugkit/event_queue.hpp"

#include <algorithm>

namespace plugkit {

namespace {

bool earlier(const NoteEvent& a, const NoteEvent& b) noexcept {
  return a.timing < b.timing;
}

}  // namespace

EventQueue::EventQueue(std::size_t capacity)
    : events_(std::max<std::size_t>(capacity, 1)), scratch_(events_.size()) {}

bool EventQueue::try_push(const NoteEvent& event) noexcept {
  if (count_ < events_.size()) {
    events_[count_++] = event;
    return true;
  }
  ++dropped_;
  return releases_notes(event) && displace_latest_other(event);
}

bool EventQueue::displace_latest_other(const NoteEvent& release) noexcept {
  // Only releases follow the displaced event, and their order among themselves changes
  // nothing, so the release keeps its place after every other event that came before it.
  std::size_t i = count_ - trailing_releases_;
  while (i > read_ && releases_notes(events_[i - 1])) --i;
  if (i == read_) {
    trailing_releases_ = count_ - read_;
    return false;
  }
  events_[i - 1] = release;
  trailing_releases_ = count_ - (i - 1);
  return true;
}

void EventQueue::begin_block(std::uint32_t block_length) noexcept {
  block_length_ = block_length;
  sort_by_time();
  if (block_length == 0) return;
  for (std::size_t i = read_; i < count_; ++i) {
    events_[i].timing = std::min(events_[i].timing, block_length - 1);
  }
}

void EventQueue::sort_by_time() noexcept {
  NoteEvent* const first = events_.data() + read_;
  const std::size_t count = count_ - read_;
  // Hosts mostly send their events in order: then one look suffices.
  if (std::is_sorted(first, first + count, earlier)) return;
  // Bottom-up merge sort between the queue and its scratch storage: n log n whatever the order,
  // and stable, since a merge takes the earlier run's event first of two at one time.
  NoteEvent* from = first;
  NoteEvent* to = scratch_.data();
  for (std::size_t width = 1; width < count; width *= 2) {
    for (std::size_t start = 0; start < count; start += 2 * width) {
      const std::size_t middle = std::min(start + width, count);
      const std::size_t end = std::min(start + 2 * width, count);
      std::merge(from + start, from + middle, from + middle, from + end, to + start, earlier);
    }
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + count, first);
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
  trailing_releases_ = 0;
}

void EventQueue::clear() noexcept {
  count_ = 0;
  read_ = 0;
  trailing_releases_ = 0;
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
