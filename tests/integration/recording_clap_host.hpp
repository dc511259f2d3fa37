// A CLAP host record whose every callback notes its thread in a ThreadRecorder and checks the
// contract's thread and state rules; it offers the thread-check extension and timers that the
// test runs by hand. Any thread.
#pragma once

#include "thread_recorder.hpp"

#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <atomic>
#include <vector>

namespace integration {

class RecordingClapHost {
 public:
  explicit RecordingClapHost(ThreadRecorder& recorder);
  RecordingClapHost(const RecordingClapHost&) = delete;
  RecordingClapHost& operator=(const RecordingClapHost&) = delete;

  const clap_host_t* host() const noexcept { return &host_; }
  ThreadRecorder& recorder() noexcept { return recorder_; }

  // What the host knows of its plug-in, for the callbacks' state rules.
  void set_initialized(bool on) noexcept { initialized_.store(on); }
  void set_active(bool on) noexcept { active_.store(on); }

  // The timers the plug-in has registered and not unregistered; the host calls the plug-in's
  // timer-support on_timer with each of them. Main thread.
  const std::vector<clap_id>& timers() const noexcept { return timers_; }

  std::atomic<int> rescans{0};
  std::atomic<int> flush_requests{0};

 private:
  static RecordingClapHost& from(const clap_host_t* host) noexcept;
  const void* extension(const char* id) noexcept;

  ThreadRecorder& recorder_;
  std::atomic<bool> initialized_{false};
  std::atomic<bool> active_{false};
  clap_host_t host_{};
  clap_host_params_t params_{};
  clap_host_thread_check_t thread_check_{};
  clap_host_state_t state_{};
  clap_host_audio_ports_t audio_ports_{};
  clap_host_note_ports_t note_ports_{};
  clap_host_latency_t latency_{};
  clap_host_timer_support_t timer_support_{};
  std::vector<clap_id> timers_;
  clap_id next_timer_ = 1;
};

}  // namespace integration
