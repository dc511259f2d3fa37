/*
 * Collects note events behind a mutex. Single events go through push; a caller with several steps
 * to keep together takes hold() and passes that lock to push_locked.
 */
#include "quarvent/gui_note_queue.hpp"

namespace quarvent {

GuiNoteQueue::GuiNoteQueue() {
  events_.reserve(k_initial_capacity);
}

void GuiNoteQueue::push(GuiNoteEvent event) {
  const std::unique_lock guard(lock_);
  push_locked(guard, event);
}

std::unique_lock<std::mutex> GuiNoteQueue::hold() {
  return std::unique_lock(lock_);
}

// While holding the lock, use this and not push or pending: they lock the same non-recursive mutex
// again.
void GuiNoteQueue::push_locked(const std::unique_lock<std::mutex>& guard, GuiNoteEvent event) {
  (void)guard;  // proof that the caller holds lock_
  events_.push_back(event);
}

std::size_t GuiNoteQueue::pending() {
  const std::lock_guard guard(lock_);
  return events_.size();
}

}  // namespace quarvent
