/*
 * Keeps a fixed-size log of calls, with the roles of the calling thread and the roles allowed, and
 * turns it into readable violations afterwards. record claims a slot with an atomic increment, so
 * two threads never write the same entry. An allowed mask of 0, which flag passes, is a violation
 * whatever the thread. count and violations read the entries without locking, so run them once the
 * recording threads are quiet.
 */
#include "thread_recorder.hpp"

#include <algorithm>

namespace integration {

ThreadRecorder::ThreadRecorder() : main_(std::this_thread::get_id()) {}

void ThreadRecorder::enter_audio_thread() noexcept {
  audio_.store(std::this_thread::get_id());
}

void ThreadRecorder::leave_audio_thread() noexcept {
  audio_.store(std::thread::id{});
}

bool ThreadRecorder::is_main_thread() const noexcept {
  return std::this_thread::get_id() == main_;
}

bool ThreadRecorder::is_audio_thread() const noexcept {
  return std::this_thread::get_id() == audio_.load();
}

unsigned ThreadRecorder::role_of_this_thread() const noexcept {
  unsigned role = 0;
  if (is_main_thread()) role |= main_thread;
  if (is_audio_thread()) role |= audio_thread;
  // A thread with neither role gets bit 2, which any_thread includes but main_thread and
  // audio_thread do not.
  return role == 0 ? (1U << 2) : role;
}

void ThreadRecorder::record(const char* what, unsigned allowed) noexcept {
  const std::size_t index = used_.fetch_add(1);
  if (index >= entries_.size()) {
    dropped_.fetch_add(1);
    return;
  }
  entries_[index] = {what, role_of_this_thread(), allowed};
}

void ThreadRecorder::flag(const char* what) noexcept {
  record(what, 0);
}

std::size_t ThreadRecorder::calls() const noexcept {
  // used_ keeps growing past the capacity: after 65540 claims there are still 65536 entries to
  // read.
  return std::min(used_.load(), entries_.size());
}

std::size_t ThreadRecorder::count(const std::string& what) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < calls(); ++i) n += what == entries_[i].what ? 1 : 0;
  return n;
}

std::vector<std::string> ThreadRecorder::violations() const {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < calls(); ++i) {
    const Entry& e = entries_[i];
    if (e.allowed == 0) {
      found.push_back(std::string(e.what));
    } else if ((e.role & e.allowed) == 0) {
      const char* role = (e.role & main_thread) != 0    ? "the main thread"
                         : (e.role & audio_thread) != 0 ? "the audio thread"
                                                        : "another thread";
      found.push_back(std::string(e.what) + " on " + role);
    }
  }
  if (dropped_.load() > 0) found.push_back("the call log overflowed");
  return found;
}

}  // namespace integration
