#pragma once
// Notes played on the editor's keyboard on their way to the audio thread, plus the
// held-key set. The editor pushes under a blocking lock; the audio thread only tries it.

#include <cstddef>
#include <mutex>
#include <vector>

#include "quarvent/gui_note_event.hpp"
#include "quarvent/held_key_set.hpp"

namespace quarvent {

class GuiNoteQueue {
 public:
  static constexpr std::size_t k_initial_capacity = 64;

  GuiNoteQueue();

  // Editor thread: waits for the lock and appends (the list grows on this thread only).
  void push(GuiNoteEvent event);
  // Editor thread: keeps the list locked while the guard lives, so that several pushes
  // through push_locked reach the audio thread in the same block.
  [[nodiscard]] std::unique_lock<std::mutex> hold();
  void push_locked(const std::unique_lock<std::mutex>& guard, GuiNoteEvent event);

  // Audio thread: when the lock is free, hands every queued event in order to
  // on_event and empties the list, keeping its storage; returns false without waiting
  // when the editor holds the lock (the events stay for the next call).
  template <class OnEvent>
  bool try_drain(OnEvent&& on_event) noexcept {
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    for (const GuiNoteEvent event : events_) on_event(event);
    events_.clear();
    return true;
  }

  HeldKeySet& held() noexcept { return held_; }
  const HeldKeySet& held() const noexcept { return held_; }

  // Editor thread: events still waiting for the audio thread (waits for the lock).
  std::size_t pending();

 private:
  std::mutex lock_;
  std::vector<GuiNoteEvent> events_;
  HeldKeySet held_;
};

}  // namespace quarvent
