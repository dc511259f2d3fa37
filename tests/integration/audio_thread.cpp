/*
 * Hands one task at a time to a dedicated thread through `busy_` and `quit_`, both guarded by
 * `mutex_`, with a single condition variable signalling new work, completion and shutdown.
 */
#include "audio_thread.hpp"

namespace integration {

AudioThread::AudioThread(ThreadRecorder& recorder)
    : recorder_(recorder), thread_([this] { loop(); }) {}

AudioThread::~AudioThread() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AudioThread::run_erased(void* task, void (*thunk)(void*)) {
  std::unique_lock<std::mutex> lock(mutex_);
  task_ = task;
  thunk_ = thunk;
  busy_ = true;
  wake_.notify_all();
  // Waiting releases the mutex so `loop()` can take the task, and the caller's task object stays
  // alive until its thunk has returned.
  wake_.wait(lock, [this] { return !busy_; });
}

void AudioThread::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return busy_ || quit_; });
    if (quit_) return;
    lock.unlock();
    recorder_.enter_audio_thread();
    thunk_(task_);
    recorder_.leave_audio_thread();
    lock.lock();
    busy_ = false;
    wake_.notify_all();
  }
}

}  // namespace integration
