// A host audio thread: runs one task at a time on its own OS thread and waits for it, marked as
// the audio thread in the recorder while the task runs. Driven from the test's main thread.
#pragma once

#include "thread_recorder.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace integration {

class AudioThread {
 public:
  explicit AudioThread(ThreadRecorder& recorder);
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

  // Runs `task` on this thread and returns when it is done; nothing is allocated.
  template <typename Task>
  void run(Task& task) {
    run_erased(&task, [](void* t) { (*static_cast<Task*>(t))(); });
  }

 private:
  void run_erased(void* task, void (*thunk)(void*));
  void loop();

  ThreadRecorder& recorder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  void* task_ = nullptr;
  void (*thunk_)(void*) = nullptr;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace integration
