/*
 * Fills the CLAP host tables with callbacks that log each plug-in request in the thread recorder
 * and flag those that break a state rule. The plug-in gets the host record, asks it for extension
 * tables by id and calls through them; each callback finds its object again through host_data. The
 * rules compare against the initialized and active flags, so the test must set these in step with
 * the plug-in's real state.
 */
#include "recording_clap_host.hpp"

#include <algorithm>
#include <cstring>

namespace integration {

// Relies on the constructor having stored this in host_data; the object must stay at that address
// while a plug-in holds the record.
RecordingClapHost& RecordingClapHost::from(const clap_host_t* host) noexcept {
  return *static_cast<RecordingClapHost*>(host->host_data);
}

RecordingClapHost::RecordingClapHost(ThreadRecorder& recorder) : recorder_(recorder) {
  host_.clap_version = CLAP_VERSION;
  host_.host_data = this;
  host_.name = "Quarvent conformance host";
  host_.vendor = "Morvantis";
  host_.url = "";
  host_.version = "1";
  // Lambdas without captures convert to the C function pointers the tables need, and being written
  // inside the constructor they may use private members.
  host_.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
    return from(h).extension(id);
  };
  host_.request_restart = [](const clap_host_t* h) {
    from(h).recorder_.record("host.request_restart", any_thread);
  };
  host_.request_process = [](const clap_host_t* h) {
    from(h).recorder_.record("host.request_process", any_thread);
  };
  host_.request_callback = [](const clap_host_t* h) {
    from(h).recorder_.record("host.request_callback", any_thread);
  };

  params_.rescan = [](const clap_host_t* h, clap_param_rescan_flags flags) {
    RecordingClapHost& self = from(h);
    self.recorder_.record("host.params.rescan", main_thread);
    // Only a rescan with the ALL bit needs an inactive plug-in; one that breaks the rule is
    // flagged and still counted.
    if ((flags & CLAP_PARAM_RESCAN_ALL) != 0 && self.active_.load()) {
      self.recorder_.flag("host.params.rescan(ALL) while active");
    }
    ++self.rescans;
  };
  params_.clear = [](const clap_host_t* h, clap_id, clap_param_clear_flags) {
    from(h).recorder_.record("host.params.clear", main_thread);
  };
  // Thread-safe, but never from the audio thread: the plug-in is inside process or flush there.
  params_.request_flush = [](const clap_host_t* h) {
    RecordingClapHost& self = from(h);
    self.recorder_.record("host.params.request_flush", any_thread & ~audio_thread);
    ++self.flush_requests;
  };
  // The two thread queries answer from the recorder and leave no record of their own.
  thread_check_.is_main_thread = [](const clap_host_t* h) {
    return from(h).recorder_.is_main_thread();
  };
  thread_check_.is_audio_thread = [](const clap_host_t* h) {
    return from(h).recorder_.is_audio_thread();
  };
  state_.mark_dirty = [](const clap_host_t* h) {
    from(h).recorder_.record("host.state.mark_dirty", main_thread);
  };
  audio_ports_.is_rescan_flag_supported = [](const clap_host_t* h, std::uint32_t) {
    from(h).recorder_.record("host.audio_ports.is_rescan_flag_supported", main_thread);
    return false;
  };
  audio_ports_.rescan = [](const clap_host_t* h, std::uint32_t flags) {
    RecordingClapHost& self = from(h);
    self.recorder_.record("host.audio_ports.rescan", main_thread);
    // Masking out the NAMES bit leaves zero for a names-only rescan, which may therefore come
    // while active.
    if ((flags & ~CLAP_AUDIO_PORTS_RESCAN_NAMES) != 0 && self.active_.load()) {
      self.recorder_.flag("host.audio_ports.rescan while active");
    }
  };
  note_ports_.supported_dialects = [](const clap_host_t* h) -> std::uint32_t {
    from(h).recorder_.record("host.note_ports.supported_dialects", main_thread);
    return CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
  };
  note_ports_.rescan = [](const clap_host_t* h, std::uint32_t) {
    RecordingClapHost& self = from(h);
    self.recorder_.record("host.note_ports.rescan", main_thread);
    if (self.active_.load()) self.recorder_.flag("host.note_ports.rescan while active");
  };
  latency_.changed = [](const clap_host_t* h) {
    RecordingClapHost& self = from(h);
    self.recorder_.record("host.latency.changed", main_thread);
    if (self.active_.load()) self.recorder_.flag("host.latency.changed while active");
  };
  timer_support_.register_timer = [](const clap_host_t* h, std::uint32_t, clap_id* id) {
    RecordingClapHost& self = from(h);
    self.recorder_.record("host.timer_support.register_timer", main_thread);
    // Without a place for the id the timer can't be handed over, so nothing is registered and no
    // number is used up.
    if (id == nullptr) return false;
    *id = self.next_timer_++;
    // This can reallocate the vector that timers() exposes, so a loop calling on_timer should walk
    // a copy if the plug-in may register or unregister there.
    self.timers_.push_back(*id);
    return true;
  };
  timer_support_.unregister_timer = [](const clap_host_t* h, clap_id id) {
    RecordingClapHost& self = from(h);
    self.recorder_.record("host.timer_support.unregister_timer", main_thread);
    // Ids count up from 1 and aren't handed out again after removal, so unregistering the same
    // timer twice ends in the flag below.
    const auto found = std::find(self.timers_.begin(), self.timers_.end(), id);
    if (found == self.timers_.end()) {
      self.recorder_.flag("host.timer_support.unregister_timer of an unknown timer");
      return false;
    }
    self.timers_.erase(found);
    return true;
  };
}

const void* RecordingClapHost::extension(const char* id) noexcept {
  recorder_.record("host.get_extension", any_thread);
  // An early call is flagged but still gets its answer, so the run goes on.
  if (!initialized_.load()) recorder_.flag("host.get_extension before plugin init");
  if (id == nullptr) return nullptr;
  struct Entry {
    const char* id;
    const void* table;
  };
  // The entries point at member tables, so a returned pointer stays valid as long as this host
  // does, though the array itself is local.
  const Entry entries[] = {
      {CLAP_EXT_PARAMS, &params_},
      {CLAP_EXT_THREAD_CHECK, &thread_check_},
      {CLAP_EXT_STATE, &state_},
      {CLAP_EXT_AUDIO_PORTS, &audio_ports_},
      {CLAP_EXT_NOTE_PORTS, &note_ports_},
      {CLAP_EXT_LATENCY, &latency_},
      {CLAP_EXT_TIMER_SUPPORT, &timer_support_},
  };
  for (const Entry& entry : entries) {
    // Compares the text, since the plug-in's id string may live at another address than the
    // host's.
    if (std::strcmp(id, entry.id) == 0) return entry.table;
  }
  return nullptr;
}

}  // namespace integration
