/*
 * Plays the host's part for one CLAP instance, translating the driver's generic events, transport
 * and parameter calls into CLAP structures and back. The expected sequence is activate,
 * start_processing, process, stop_processing, deactivate, tracked in `active_` and `processing_`.
 * A call out of that order is flagged in the recorder but still forwarded to the plug-in.
 * Processing calls run through `audio_->run()`, which blocks until they finish, so their lambdas
 * can write to the caller's locals. Plug-in output events land in `out_` and are then distilled
 * into `gestures_`.
 */
#include "clap_driver.hpp"

#include "plugin_library.hpp"
#include "support/allocation_counter.hpp"
#include "support/cpu_time.hpp"

#include <clap/ext/note-ports.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace integration {

namespace {

constexpr const char* k_plugin_id = "com.morvantis.quarvent";
constexpr std::uint8_t k_sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// The library stays loaded for the whole test process; deinit runs before it is closed.
struct LoadedClap {
  LoadedClap() : library(QUARVENT_CLAP_PATH) {
    // Aborts because `clap_library_entry()` returns a reference and has no way to report a failed
    // load to its callers.
    if (!library.is_open()) std::abort();
    entry = static_cast<const clap_plugin_entry_t*>(library.symbol("clap_entry"));
    if (entry == nullptr || !entry->init(QUARVENT_CLAP_PATH)) std::abort();
  }
  ~LoadedClap() { entry->deinit(); }
  PluginLibrary library;
  const clap_plugin_entry_t* entry = nullptr;
};

// Converts to CLAP's fixed-point time, whose factor is 2^31: 0.5 becomes 1073741824. Rounding to
// nearest avoids the downward bias that truncation would give positive positions.
clap_beattime beat_time(double beats) {
  return static_cast<clap_beattime>(
      std::llround(beats * static_cast<double>(CLAP_BEATTIME_FACTOR)));
}

}  // namespace

const clap_plugin_entry_t& clap_library_entry() {
  static LoadedClap loaded;
  return *loaded.entry;
}

// If creation or init fails, `plugin_` is left null, which `plugin()` exposes and the destructor
// checks. The other methods dereference it without a test, so a caller has to check first.
ClapDriver::ClapDriver(ThreadRecorder& recorder, AudioThread& audio)
    : PluginDriver(recorder, audio), host_(recorder) {
  const clap_plugin_entry_t& entry = clap_library_entry();
  const auto* factory =
      static_cast<const clap_plugin_factory_t*>(entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
  recorder_.record("plugin.create_plugin", main_thread);
  plugin_ = factory->create_plugin(factory, host_.host(), k_plugin_id);
  if (plugin_ == nullptr) return;
  host_.set_initialized(true);
  recorder_.record("plugin.init", main_thread);
  // An instance that was created must be destroyed even when its init fails; clearing the pointer
  // afterwards keeps the destructor from destroying it again.
  if (!plugin_->init(plugin_)) {
    plugin_->destroy(plugin_);
    plugin_ = nullptr;
    return;
  }
  // Extensions are queried only now because CLAP forbids `get_extension` before `init`.
  params_ =
      static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
  state_ = static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
  audio_ports_ = static_cast<const clap_plugin_audio_ports_t*>(
      plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
  recorder_.record("plugin.params.count", main_thread);
  // The parameter infos are fetched once here; `params()` and the cookie lookup work from this
  // copy without asking the plug-in again.
  infos_.resize(params_->count(plugin_));
  for (std::uint32_t i = 0; i < infos_.size(); ++i) {
    recorder_.record("plugin.params.get_info", main_thread);
    params_->get_info(plugin_, i, &infos_[i]);
  }
}

ClapDriver::~ClapDriver() {
  if (plugin_ == nullptr) return;
  // CLAP wants processing stopped before deactivation and deactivation before destruction, so a
  // test may end in any state and still tear down in the right order.
  if (processing_) stop_processing();
  if (active_) deactivate();
  recorder_.record("plugin.destroy", main_thread);
  plugin_->destroy(plugin_);
}

bool ClapDriver::activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames) {
  if (active_) recorder_.flag("test host: activate while active");
  recorder_.record("plugin.activate", main_thread);
  allocate_buffers(max_frames);
  // `process_events()` flags any block longer than this, since the buffers were allocated for that
  // many frames.
  max_frames_ = max_frames;
  // A refused activation leaves the driver inactive, so the destructor won't call deactivate for
  // it.
  active_ = plugin_->activate(plugin_, sample_rate, min_frames, max_frames);
  host_.set_active(active_);
  return active_;
}

void ClapDriver::deactivate() {
  if (!active_ || processing_) recorder_.flag("test host: deactivate out of order");
  recorder_.record("plugin.deactivate", main_thread);
  plugin_->deactivate(plugin_);
  active_ = false;
  host_.set_active(false);
}

bool ClapDriver::start_processing() {
  if (!active_ || processing_) recorder_.flag("test host: start_processing out of order");
  bool started = false;
  auto task = [&] {
    recorder_.record("plugin.start_processing", audio_thread);
    started = plugin_->start_processing(plugin_);
  };
  audio_->run(task);
  // Reading `started` here needs no lock of its own: `run()` returns only after the task has
  // finished. If the plug-in refuses, `processing_` stays false and later blocks are flagged.
  processing_ = started;
  return started;
}

void ClapDriver::stop_processing() {
  if (!processing_) recorder_.flag("test host: stop_processing out of order");
  auto task = [&] {
    recorder_.record("plugin.stop_processing", audio_thread);
    plugin_->stop_processing(plugin_);
  };
  audio_->run(task);
  processing_ = false;
}

void ClapDriver::reset() {
  if (!active_) recorder_.flag("test host: reset while inactive");
  auto task = [&] {
    recorder_.record("plugin.reset", audio_thread);
    plugin_->reset(plugin_);
  };
  audio_->run(task);
}

bool ClapDriver::offers_64bit() const {
  clap_audio_port_info_t info{};
  recorder_.record("plugin.audio_ports.get", main_thread);
  // Looks at output port 0 only (`false` selects outputs); a plug-in that can't describe that port
  // counts as not offering 64-bit.
  return audio_ports_->get(plugin_, 0, false, &info) &&
         (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) != 0;
}

// Appends in the order given, without sorting or clearing the list. CLAP requires events in
// ascending time, so the caller has to supply them that way.
void ClapDriver::append_clap_events(std::span<const HostEvent> events, ClapEventList& list) const {
  for (const HostEvent& e : events) {
    switch (e.kind) {
      case HostEvent::Kind::note_on:
      case HostEvent::Kind::note_off:
      case HostEvent::Kind::note_choke: {
        const std::uint16_t type = e.kind == HostEvent::Kind::note_on    ? CLAP_EVENT_NOTE_ON
                                   : e.kind == HostEvent::Kind::note_off ? CLAP_EVENT_NOTE_OFF
                                                                         : CLAP_EVENT_NOTE_CHOKE;
        clap_event_note_t note = clap_note(type, e.time, e.key, e.value);
        // `clap_note()` takes no channel or note id, so both are filled in afterwards.
        note.channel = e.channel;
        note.note_id = e.note_id;
        list.push(note);
        break;
      }
      case HostEvent::Kind::midi:
        list.push(clap_midi(e.time, e.midi[0], e.midi[1], e.midi[2]));
        break;
      case HostEvent::Kind::sysex: {
        clap_event_midi_sysex_t sysex{};
        sysex.header = {sizeof sysex, e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0};
        // The event holds just a pointer to the bytes, so they come from a constant that outlives
        // the list and the block.
        sysex.buffer = k_sysex;
        sysex.size = sizeof k_sysex;
        list.push(sysex);
        break;
      }
      case HostEvent::Kind::param_value: {
        clap_event_param_value_t value = clap_param_value(e.time, e.param, e.value);
        if (cookies_) {
          // Finds the cookie by parameter id. An id that matches no info leaves the cookie as
          // `clap_param_value()` set it.
          for (const clap_param_info_t& info : infos_) {
            if (info.id == e.param) value.cookie = info.cookie;
          }
        }
        list.push(value);
        break;
      }
    }
  }
}

void ClapDriver::fill_transport(const TransportInfo& info) {
  transport_ = {};
  transport_.header = {sizeof transport_, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
  transport_.flags = CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE |
                     CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
  if (info.has_tempo) transport_.flags |= CLAP_TRANSPORT_HAS_TEMPO;
  if (info.playing) transport_.flags |= CLAP_TRANSPORT_IS_PLAYING;
  if (info.looping) transport_.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
  // The tempo is written even when `has_tempo` is false; the missing flag is what tells the
  // plug-in to disregard it.
  transport_.tempo = info.tempo;
  transport_.song_pos_beats = beat_time(info.song_beats);
  // Seconds can share the beat conversion because CLAP uses the same 2^31 factor for both.
  transport_.song_pos_seconds = beat_time(info.song_seconds);
  transport_.bar_start = beat_time(info.bar_start_beats);
  transport_.bar_number = info.bar_number;
  // The loop start stays at zero from the reset above, so an active loop spans beats 0 to 16.
  transport_.loop_end_beats = beat_time(16.0);
  transport_.tsig_num = info.numerator;
  transport_.tsig_denom = info.denominator;
}

BlockReport ClapDriver::process(std::uint32_t frames, std::span<const HostEvent> events,
                                const TransportInfo* transport) {
  // `in_` is reused from block to block, so without this the previous block's events would be sent
  // again.
  in_.clear();
  append_clap_events(events, in_);
  return process_events(frames, in_, transport);
}

BlockReport ClapDriver::process_events(std::uint32_t frames, const ClapEventList& events,
                                       const TransportInfo* transport) {
  if (!processing_ || frames > max_frames_) recorder_.flag("test host: process out of order");
  prepare_buffers(frames);
  if (transport != nullptr) fill_transport(*transport);
  clap_audio_buffer_t output{};
  output.channel_count = channels_;
  if (use_64bit_) {
    output.data64 = channels64_.data();
  } else {
    output.data32 = channels32_.data();
  }
  // Every constant bit starts set, so a plug-in that leaves the mask untouched while writing a
  // varying signal is caught by the check after the block.
  output.constant_mask = ~std::uint64_t{0};
  // Emptied first so that `collect_gestures()` sees this block's output events and none from
  // earlier ones.
  out_.clear();
  clap_process_t process{};
  process.steady_time = steady_time_;
  process.frames_count = frames;
  process.transport = transport != nullptr ? &transport_ : nullptr;
  process.audio_outputs = &output;
  process.audio_outputs_count = 1;
  process.in_events = events.input();
  process.out_events = out_.output();

  BlockReport report;
  clap_process_status status = CLAP_PROCESS_ERROR;
  // Measurements are taken inside the task, which keeps the hand-over between threads out of the
  // duration and reads the CPU clock on the thread that runs the plug-in.
  auto task = [&] {
    const test_support::AllocationCounter counter;
    recorder_.record("plugin.process", audio_thread);
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::nanoseconds cpu_start = test_support::thread_cpu_time();
    status = plugin_->process(plugin_, &process);
    report.cpu_time = test_support::thread_cpu_time() - cpu_start;
    report.duration = std::chrono::steady_clock::now() - start;
    report.allocations = counter.count();
  };
  audio_->run(task);
  collect_gestures();
  // Advances after the call, so with blocks of 512 frames the plug-in sees steady times 0, 512,
  // 1024. The counter is not rewound by `reset()` or a new activation.
  steady_time_ += frames;
  // Has to come before the constant check below, which reads the result as floats through
  // `output()`.
  if (use_64bit_) collect_64bit(frames);
  last_status_ = static_cast<std::uint32_t>(status);
  report.status_ok = status == CLAP_PROCESS_CONTINUE ||
                     status == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET || status == CLAP_PROCESS_TAIL ||
                     status == CLAP_PROCESS_SLEEP;
  report.flags_consistent = true;
  // The mask has 64 bits, and shifting by 64 or more would be undefined.
  for (std::uint32_t c = 0; c < channels_ && c < 64; ++c) {
    if ((output.constant_mask & (std::uint64_t{1} << c)) == 0) continue;
    const std::span<const float> samples = this->output(c);
    for (const float s : samples) {
      // A channel marked constant must repeat its first sample: 0, 0, 0.5 fails. Writing the test
      // as a negated equality makes NaN fail too, as it never equals itself.
      if (!(s == samples[0])) report.flags_consistent = false;
    }
  }
  // Both report fields carry the result of the one mask check here, so `block_fault()` names a
  // CLAP mask error as a disagreement, the first of the two it tests.
  report.flags_cleared = report.flags_consistent;
  return report;
}

std::vector<ParamInfo> ClapDriver::params() const {
  std::vector<ParamInfo> all;
  for (const clap_param_info_t& info : infos_) {
    ParamInfo p;
    p.id = info.id;
    p.name = info.name;
    p.min_value = info.min_value;
    p.max_value = info.max_value;
    p.default_value = info.default_value;
    // Counts steps, not values: a stepped range of 0 to 3 gives 3 steps and four values. Zero
    // marks a continuous parameter.
    p.steps = (info.flags & CLAP_PARAM_IS_STEPPED) != 0
                  ? static_cast<int>(std::lround(info.max_value - info.min_value))
                  : 0;
    p.automatable = (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0;
    p.hidden = (info.flags & CLAP_PARAM_IS_HIDDEN) != 0;
    all.push_back(p);
  }
  return all;
}

double ClapDriver::value(std::uint32_t id) const {
  double v = std::numeric_limits<double>::quiet_NaN();
  recorder_.record("plugin.params.get_value", main_thread);
  // Returns a fresh NaN instead of `v`, since the plug-in may have written to `v` before reporting
  // failure.
  if (!params_->get_value(plugin_, id, &v)) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

std::optional<std::string> ClapDriver::text(std::uint32_t id, double v) const {
  char display[CLAP_NAME_SIZE] = {};
  recorder_.record("plugin.params.value_to_text", main_thread);
  if (!params_->value_to_text(plugin_, id, v, display, sizeof display)) return std::nullopt;
  return std::string(display);
}

std::optional<double> ClapDriver::parse(std::uint32_t id, const std::string& display) const {
  double v = 0.0;
  recorder_.record("plugin.params.text_to_value", main_thread);
  if (!params_->text_to_value(plugin_, id, display.c_str(), &v)) return std::nullopt;
  return v;
}

void ClapDriver::flush(std::span<const HostEvent> events) {
  in_.clear();
  append_clap_events(events, in_);
  flush_events(in_);
}

void ClapDriver::flush_events(const ClapEventList& events) {
  out_.clear();
  // CLAP puts flush on the main thread while the plug-in is inactive and on the audio thread once
  // it is active, hence the two paths. Both gather the output events afterwards on the calling
  // thread.
  if (!active_) {
    recorder_.record("plugin.params.flush", main_thread);
    params_->flush(plugin_, events.input(), out_.output());
    collect_gestures();
    return;
  }
  auto task = [&] {
    recorder_.record("plugin.params.flush", audio_thread);
    params_->flush(plugin_, events.input(), out_.output());
  };
  audio_->run(task);
  collect_gestures();
}

// Appends to `gestures_` in the order the plug-in sent the events, so a begin, value, end sequence
// survives intact. It relies on `out_` holding just the latest call's events; otherwise old steps
// would be added twice.
void ClapDriver::collect_gestures() {
  for (std::size_t i = 0; i < out_.size(); ++i) {
    const clap_event_header_t* header = out_.at(i);
    // Type numbers have meaning only within their event space, so an event from another space
    // could share a number with a gesture and be cast to the wrong struct.
    if (header->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
    if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
        header->type == CLAP_EVENT_PARAM_GESTURE_END) {
      // The cast works because CLAP event structs begin with their header, and the type has just
      // been checked.
      const auto* e = reinterpret_cast<const clap_event_param_gesture_t*>(header);
      gestures_.push_back({header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? HostGesture::Kind::begin
                                                                          : HostGesture::Kind::end,
                           e->param_id, 0.0});
    } else if (header->type == CLAP_EVENT_PARAM_VALUE) {
      const auto* e = reinterpret_cast<const clap_event_param_value_t*>(header);
      gestures_.push_back({HostGesture::Kind::value, e->param_id, e->value});
    }
  }
}

std::optional<std::string> ClapDriver::save(std::size_t chunk) {
  MemoryStream stream({}, chunk);
  recorder_.record("plugin.state.save", main_thread);
  // On failure, whatever the plug-in had already written is dropped with the stream instead of
  // being returned as a partial state.
  if (!state_->save(plugin_, stream.output())) return std::nullopt;
  return stream.text();
}

bool ClapDriver::load(const std::string& state, std::size_t chunk) {
  MemoryStream stream(state, chunk);
  recorder_.record("plugin.state.load", main_thread);
  return state_->load(plugin_, stream.input());
}

}  // namespace integration
