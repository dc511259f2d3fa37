// Records the thread of every call between the test host and the plug-in and flags the calls
// made on a thread their contract does not allow. Any thread; recording never allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace integration {

// The threads a contract names; a call may allow several.
enum ThreadRole : unsigned {
  main_thread = 1U << 0,
  audio_thread = 1U << 1,
  any_thread = main_thread | audio_thread | (1U << 2),
};

class ThreadRecorder {
 public:
  // The constructing thread is the main thread.
  ThreadRecorder();

  // Marks the calling thread as the audio thread until the next call (the audio thread is
  // symbolic: one OS thread at a time).
  void enter_audio_thread() noexcept;
  void leave_audio_thread() noexcept;

  bool is_main_thread() const noexcept;
  bool is_audio_thread() const noexcept;

  // A call named `what` (a string literal) happens on this thread; `allowed` is a mask of roles.
  void record(const char* what, unsigned allowed) noexcept;
  // A call that breaks a rule other than the thread (order, state); `what` is a string literal.
  void flag(const char* what) noexcept;

  // How often `what` was recorded.
  std::size_t count(const std::string& what) const;
  // "what on <role>" for each call on a wrong thread, then each flagged call.
  std::vector<std::string> violations() const;
  std::size_t calls() const noexcept;

 private:
  struct Entry {
    const char* what = nullptr;
    unsigned role = 0;
    unsigned allowed = 0;
  };
  static constexpr std::size_t k_capacity = 1 << 16;

  unsigned role_of_this_thread() const noexcept;

  std::thread::id main_;
  std::atomic<std::thread::id> audio_{};
  std::atomic<std::size_t> used_{0};
  std::atomic<std::size_t> dropped_{0};
  std::vector<Entry> entries_ = std::vector<Entry>(k_capacity);
};

}  // namespace integration
