// The block's host events, in time order, in storage sized once at construction.
// Audio thread only (the wrapper fills it, the plug-in takes from it); never allocates.
#pragma once

#include "plugkit/note_event.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plugkit {

class EventQueue {
 public:
  static constexpr std::size_t default_capacity = 4096;

  explicit EventQueue(std::size_t capacity = default_capacity);

  // Wrapper: appends one event of the coming block and says whether it was taken. When the
  // queue is full, an event that releases notes (`releases_notes`) takes the place of the latest
  // one that does not, so that no flood keeps a key sounding; any other event is refused. Either
  // way one event is dropped and counted.
  bool try_push(const NoteEvent& event) noexcept;
  // Wrapper, before the plug-in runs: orders the events by time (stable, so events of one time
  // keep their arrival order; n log n at worst, linear when they came in order) and clamps every
  // stamp at or past the block end to the last sample. A block of zero samples keeps its events for
  // the next block.
  void begin_block(std::uint32_t block_length) noexcept;
  // Wrapper, after the plug-in ran: forgets the block's events, except after a zero-sample block,
  // whose events are carried into the next one at its first sample.
  void end_block() noexcept;
  // Drops everything (deactivation, reset).
  void clear() noexcept;

  // Plug-in: the next event stamped at or before `sample`, taken out of the queue; null when the
  // next event is later or none is left.
  const NoteEvent* next_event_at(std::uint32_t sample) noexcept;
  // Plug-in: the next event whatever its stamp, or null; `peek` leaves it in place.
  const NoteEvent* next_event() noexcept;
  const NoteEvent* peek() const noexcept;

  std::size_t size() const noexcept { return count_ - read_; }
  bool empty() const noexcept { return size() == 0; }
  std::size_t capacity() const noexcept { return events_.size(); }
  // Events refused because the queue was full, since construction.
  std::size_t dropped() const noexcept { return dropped_; }

 private:
  void sort_by_time() noexcept;
  // The full queue's latest event that releases no notes gives its place to `release`; false
  // when every event in the queue releases notes.
  bool displace_latest_other(const NoteEvent& release) noexcept;

  std::vector<NoteEvent> events_;
  // As large as the queue: room for the sort's merges, so that sorting never allocates.
  std::vector<NoteEvent> scratch_;
  std::size_t count_ = 0;
  std::size_t read_ = 0;
  std::size_t dropped_ = 0;
  // How many of the last events are known to release notes, found by the block's searches for
  // an event to displace: the next search starts below them, so all of them cost one pass.
  std::size_t trailing_releases_ = 0;
  std::uint32_t block_length_ = 0;
};

}  // namespace plugkit
