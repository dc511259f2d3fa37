/*
 * Plays the host's part against a loaded VST3 module: creates the component, walks it through its
 * states, feeds it blocks and measures them. Lifecycle, processing and state calls are logged in
 * the ThreadRecorder with the thread roles they may use, and Handler and HostContext log what
 * comes back. active_ and processing_ track the state; a call out of order is flagged yet still
 * carried out. The usual order is activate, start_processing, process, stop_processing,
 * deactivate. Work for the audio thread goes through audio_->run, whose results are read straight
 * after it returns.
 */
#include "vst3_driver.hpp"

#include "plugin_library.hpp"
#include "support/allocation_counter.hpp"
#include "support/cpu_time.hpp"

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace integration {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using GetFactoryFn = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryFn = bool (*)(void*);
using ModuleExitFn = bool (*)();

constexpr char k_class_id[16] = {'Q', 'u', 'a', 'r', 'v', 'e', 'n', 't',
                                 'M', 'o', 'r', 'v', 'a', 'n', 't', 'i'};
constexpr std::uint8_t k_sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// Loaded once, by the function-local static below, and shared by the drivers. ModuleEntry has to
// succeed before the factory is used; a module that can't be opened, lacks a required symbol or
// refuses entry aborts the run. ModuleExit is optional and runs while the library member still
// exists.
struct LoadedVst3 {
  LoadedVst3() : library(QUARVENT_VST3_PATH) {
    if (!library.is_open()) std::abort();
    const auto entry = reinterpret_cast<ModuleEntryFn>(library.symbol("ModuleEntry"));
    get_factory = reinterpret_cast<GetFactoryFn>(library.symbol("GetPluginFactory"));
    if (entry == nullptr || get_factory == nullptr || !entry(nullptr)) std::abort();
  }
  ~LoadedVst3() {
    if (const auto exit = reinterpret_cast<ModuleExitFn>(library.symbol("ModuleExit"))) exit();
  }
  PluginLibrary library;
  GetFactoryFn get_factory = nullptr;
};

GetFactoryFn vst3_get_factory() {
  static LoadedVst3 loaded;
  return loaded.get_factory;
}

// Returns null for a null object or an unsupported interface. A non-null result carries its own
// reference, which the driver's destructor releases.
template <typename I>
I* query(FUnknown* object, const TUID iid) {
  void* result = nullptr;
  if (object == nullptr || object->queryInterface(iid, &result) != kResultOk) return nullptr;
  return static_cast<I*>(result);
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The component handler: the controller may call it from the UI thread only.
class Vst3Driver::Handler final : public TestOwned<IComponentHandler> {
 public:
  Handler(ThreadRecorder& recorder, std::vector<HostGesture>& gestures)
      : recorder_(recorder), gestures_(gestures) {}
  tresult PLUGIN_API beginEdit(ParamID id) override {
    recorder_.record("host.handler.beginEdit", main_thread);
    gestures_.push_back({HostGesture::Kind::begin, id, 0.0});
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    recorder_.record("host.handler.performEdit", main_thread);
    gestures_.push_back({HostGesture::Kind::value, id, value});
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID id) override {
    recorder_.record("host.handler.endEdit", main_thread);
    gestures_.push_back({HostGesture::Kind::end, id, 0.0});
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32) override {
    recorder_.record("host.handler.restartComponent", main_thread);
    return kResultOk;
  }

 private:
  ThreadRecorder& recorder_;
  std::vector<HostGesture>& gestures_;
};

// The host context handed to initialize: an IHostApplication.
class Vst3Driver::HostContext final : public IHostApplication {
 public:
  explicit HostContext(ThreadRecorder& recorder) : recorder_(recorder) {}
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    recorder_.record("host.context.queryInterface", any_thread);
    *obj = nullptr;
    if (std::memcmp(iid, IHostApplication_iid, sizeof(TUID)) == 0 ||
        std::memcmp(iid, FUnknown_iid, sizeof(TUID)) == 0) {
      *obj = this;
      return kResultOk;
    }
    return kNoInterface;
  }
  // The count is a constant because the driver's unique_ptr owns the context; release never
  // deletes it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API getName(String128 name) override {
    recorder_.record("host.context.getName", main_thread);
    const char16_t text[] = u"Quarvent conformance host";
    std::memcpy(name, text, sizeof text);
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
    recorder_.record("host.context.createInstance", main_thread);
    *obj = nullptr;
    return kNotImplemented;
  }

 private:
  ThreadRecorder& recorder_;
};

#pragma GCC diagnostic pop

// Leaves component null when the factory or the component can't be made, and an interface pointer
// null when its query fails, so check them before use. The controller is queried from the
// component itself, so the one initialize call serves both.
Vst3Driver::Vst3Driver(ThreadRecorder& recorder, AudioThread& audio)
    : PluginDriver(recorder, audio),
      handler_(std::make_unique<Handler>(recorder, gestures_)),
      context_(std::make_unique<HostContext>(recorder)) {
  factory_ = vst3_get_factory()();
  if (factory_ == nullptr) return;
  void* object = nullptr;
  recorder_.record("plugin.createInstance", main_thread);
  if (factory_->createInstance(k_class_id, IComponent_iid, &object) != kResultOk) return;
  component = static_cast<IComponent*>(object);
  recorder_.record("plugin.initialize", main_thread);
  component->initialize(context_.get());
  processor = query<IAudioProcessor>(component, IAudioProcessor_iid);
  controller = query<IEditController>(component, IEditController_iid);
  midi_mapping = query<IMidiMapping>(component, IMidiMapping_iid);
  units = query<IUnitInfo>(component, IUnitInfo_iid);
  if (controller != nullptr) {
    recorder_.record("plugin.setComponentHandler", main_thread);
    controller->setComponentHandler(handler_.get());
  }
  if (midi_mapping != nullptr) {
    // Asks bus 0, channel 0 for controllers 0 to 129: the 128 MIDI controllers, channel pressure
    // and pitch bend. params leaves out the parameters found here; the set absorbs one that is
    // assigned to several controllers.
    for (CtrlNumber cc = 0; cc <= kPitchBend; ++cc) {
      ParamID id = 0;
      if (midi_mapping->getMidiControllerAssignment(0, 0, cc, id) == kResultTrue) {
        midi_params_.insert(id);
      }
    }
  }
}

// Undoes the setup in reverse: processing and activity end first, the handler is detached while it
// still exists, the queried interfaces are released, and only then is the component terminated and
// given up. handler_ and context_ are members, so they outlive these calls.
Vst3Driver::~Vst3Driver() {
  if (component != nullptr) {
    if (processing_) stop_processing();
    if (active_) deactivate();
    if (controller != nullptr) controller->setComponentHandler(nullptr);
    for (FUnknown* other : {static_cast<FUnknown*>(processor), static_cast<FUnknown*>(controller),
                            static_cast<FUnknown*>(midi_mapping), static_cast<FUnknown*>(units)}) {
      if (other != nullptr) other->release();
    }
    recorder_.record("plugin.terminate", main_thread);
    component->terminate();
    component->release();
  }
  if (factory_ != nullptr) factory_->release();
}

bool Vst3Driver::setup(double sample_rate, std::uint32_t max_frames) {
  ProcessSetup setup{kRealtime, use_64bit_ ? kSample64 : kSample32, static_cast<int32>(max_frames),
                     sample_rate};
  recorder_.record("plugin.setupProcessing", main_thread);
  return processor->setupProcessing(setup) == kResultOk;
}

// The bus arrangement and the processing setup come before setActive(true), because VST3 takes
// them only while the component is inactive. A refused setup returns false before the plug-in is
// activated. The minimum block size is unused, as the VST3 setup has no field for it.
bool Vst3Driver::activate(double sample_rate, std::uint32_t, std::uint32_t max_frames) {
  if (active_) recorder_.flag("test host: setActive(true) while active");
  allocate_buffers(max_frames);
  max_frames_ = max_frames;
  sample_rate_ = sample_rate;
  SpeakerArrangement arrangement = channels_ == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
  recorder_.record("plugin.setBusArrangements", main_thread);
  processor->setBusArrangements(nullptr, 0, &arrangement, 1);
  if (!setup(sample_rate, max_frames)) return false;
  recorder_.record("plugin.activateBus", main_thread);
  component->activateBus(kAudio, kOutput, 0, true);
  component->activateBus(kEvent, kInput, 0, true);
  recorder_.record("plugin.setActive", main_thread);
  active_ = component->setActive(true) == kResultOk;
  return active_;
}

void Vst3Driver::deactivate() {
  if (!active_ || processing_) recorder_.flag("test host: setActive(false) out of order");
  recorder_.record("plugin.setActive", main_thread);
  component->setActive(false);
  active_ = false;
}

bool Vst3Driver::start_processing() {
  if (!active_ || processing_) recorder_.flag("test host: setProcessing(true) out of order");
  tresult result = kResultFalse;
  // The lambda writes result by reference and it is read right after run, so run must not return
  // before the task is done. The mask names two roles because either thread may make this call.
  auto task = [&] {
    recorder_.record("plugin.setProcessing", audio_thread | main_thread);
    result = processor->setProcessing(true);
  };
  audio_->run(task);
  processing_ = result == kResultOk;
  return processing_;
}

void Vst3Driver::stop_processing() {
  if (!processing_) recorder_.flag("test host: setProcessing(false) out of order");
  auto task = [&] {
    recorder_.record("plugin.setProcessing", audio_thread | main_thread);
    processor->setProcessing(false);
  };
  audio_->run(task);
  processing_ = false;
}

// Toggles setActive without a new setup, so sample rate, block size and buses stay as activate
// left them. Processing resumes only if it ran before; a reset while inactive is flagged by
// deactivate.
void Vst3Driver::reset() {
  const bool was_processing = processing_;
  if (was_processing) stop_processing();
  deactivate();
  recorder_.record("plugin.setActive", main_thread);
  active_ = component->setActive(true) == kResultOk;
  if (was_processing) start_processing();
}

bool Vst3Driver::offers_64bit() const {
  return processor->canProcessSampleSize(kSample64) == kResultTrue;
}

void Vst3Driver::append_vst3_events(std::span<const HostEvent> events, EventList& list,
                                    ParameterChanges& changes) {
  // Controllers become a parameter change if the plug-in assigned a parameter for that channel,
  // and are dropped otherwise.
  const auto mapped = [&](std::uint32_t time, int channel, CtrlNumber controller, double value) {
    ParamID id = 0;
    if (midi_mapping->getMidiControllerAssignment(0, static_cast<int16>(channel), controller, id) ==
        kResultTrue) {
      changes.add(id, static_cast<int32>(time), value);
    }
  };
  for (const HostEvent& e : events) {
    Event event{};
    event.sampleOffset = static_cast<int32>(e.time);
    switch (e.kind) {
      case HostEvent::Kind::note_on:
      case HostEvent::Kind::note_off:
        event.type =
            e.kind == HostEvent::Kind::note_on ? Event::kNoteOnEvent : Event::kNoteOffEvent;
        if (e.kind == HostEvent::Kind::note_on) {
          // The field order differs between the two structs: tuning is third in a note-on but last
          // in a note-off, and velocity and note id shift with it.
          event.noteOn = {e.channel, e.key, 0.0f, static_cast<float>(e.value), 0, e.note_id};
        } else {
          event.noteOff = {e.channel, e.key, static_cast<float>(e.value), e.note_id, 0.0f};
        }
        list.addEvent(event);
        break;
      case HostEvent::Kind::note_choke:
        break;
      case HostEvent::Kind::sysex:
        event.type = Event::kDataEvent;
        // The event stores a pointer to the bytes, not a copy, so they live in a constant with
        // static storage. The same bytes are sent for each sysex event.
        event.data = {sizeof k_sysex, DataEvent::kMidiSysEx, k_sysex};
        list.addEvent(event);
        break;
      case HostEvent::Kind::param_value:
        changes.add(e.param, static_cast<int32>(e.time), e.value);
        break;
      case HostEvent::Kind::midi: {
        std::uint8_t status = e.midi[0];
        std::uint8_t d1 = e.midi[1] & 0x7F;
        std::uint8_t d2 = e.midi[2] & 0x7F;
        if (status < 0x80) {
          // Running status: the byte is the first data byte of the last channel message.
          if (running_status_ == 0) break;
          // With 0x90 stored, the bytes 0x3E 0x64 arrive as status 0x3E and d1 0x64; the shift
          // gives d2 = 0x64, d1 = 0x3E and status 0x90, a note-on for key 62 at velocity 100.
          // running_status_ is a member, so it carries over into the next block.
          d2 = d1;
          d1 = status;
          status = running_status_;
        } else if (status < 0xF0) {
          // 0x80 to 0xEF are channel messages and become the running status; 0xF0 to 0xF7 cancel
          // it, while real-time bytes from 0xF8 up leave it alone.
          running_status_ = status;
        } else if (status < 0xF8) {
          running_status_ = 0;
        }
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
          case 0x80:
          case 0x90: {
            // A note-on with velocity 0 is a note-off by MIDI convention.
            const bool on = (status & 0xF0) == 0x90 && d2 > 0;
            HostEvent note =
                on ? note_on(e.time, d1, d2 / 127.0, static_cast<std::int16_t>(channel))
                   : note_off(e.time, d1, static_cast<std::int16_t>(channel));
            // Recurses one level, so that raw MIDI notes and native note events are built by the
            // same code.
            append_vst3_events({&note, 1}, list, changes);
            break;
          }
          case 0xA0:
            event.type = Event::kPolyPressureEvent;
            event.polyPressure = {static_cast<int16>(channel), d1, d2 / 127.0f, -1};
            list.addEvent(event);
            break;
          case 0xB0:
            mapped(e.time, channel, d1, d2 / 127.0);
            break;
          case 0xD0:
            mapped(e.time, channel, kAfterTouch, d1 / 127.0);
            break;
          case 0xE0:
            // d2 holds the upper seven bits: the centre position, d1 = 0x00 and d2 = 0x40, gives
            // 8192, and 8192 / 16383 is just over 0.5.
            mapped(e.time, channel, kPitchBend, ((d2 << 7) | d1) / 16383.0);
            break;
          default:
            break;
        }
        break;
      }
    }
  }
}

void Vst3Driver::fill_context(const TransportInfo& info) {
  // Starts from zero, so no flag or field of an earlier transport remains.
  process_context_ = {};
  process_context_.state = ProcessContext::kProjectTimeMusicValid |
                           ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid |
                           ProcessContext::kCycleValid;
  if (info.has_tempo) process_context_.state |= ProcessContext::kTempoValid;
  if (info.playing) process_context_.state |= ProcessContext::kPlaying;
  if (info.looping) process_context_.state |= ProcessContext::kCycleActive;
  process_context_.sampleRate = sample_rate_;
  // Uses the rate given to activate and cuts off fractions: 2 seconds at 48000 Hz are 96000
  // samples.
  process_context_.projectTimeSamples = static_cast<TSamples>(info.song_seconds * sample_rate_);
  process_context_.projectTimeMusic = info.song_beats;
  process_context_.barPositionMusic = info.bar_start_beats;
  // The cycle start stays 0 from the reset above, so the loop spans 0 to 16 quarter notes; it
  // counts as active only when looping is set.
  process_context_.cycleEndMusic = 16.0;
  process_context_.tempo = info.tempo;
  process_context_.timeSigNumerator = info.numerator;
  process_context_.timeSigDenominator = info.denominator;
}

BlockReport Vst3Driver::process(std::uint32_t frames, std::span<const HostEvent> events,
                                const TransportInfo* transport) {
  EventList list;
  ParameterChanges changes;
  append_vst3_events(events, list, changes);
  return process_data(frames, true, &list, &changes, transport);
}

BlockReport Vst3Driver::process_data(std::uint32_t frames, bool with_outputs, EventList* events,
                                     ParameterChanges* changes, const TransportInfo* transport) {
  if (!processing_ || frames > max_frames_) recorder_.flag("test host: process out of order");
  prepare_buffers(frames);
  AudioBusBuffers output{};
  output.numChannels = static_cast<int32>(channels_);
  // Starts with all bits set, so a plug-in that never writes the flags is caught: flags_cleared
  // stays false, and sound in a channel still marked silent makes flags_consistent false.
  output.silenceFlags = ~uint64{0};
  if (use_64bit_) {
    output.channelBuffers64 = channels64_.data();
  } else {
    output.channelBuffers32 = channels32_.data();
  }
  if (transport != nullptr) fill_context(*transport);
  ProcessData data{};
  data.processMode = process_mode;
  data.symbolicSampleSize = use_64bit_ ? kSample64 : kSample32;
  data.numSamples = static_cast<int32>(frames);
  data.numOutputs = with_outputs ? 1 : 0;
  data.outputs = with_outputs ? &output : nullptr;
  data.inputEvents = events;
  data.inputParameterChanges = changes;
  data.processContext = transport != nullptr ? &process_context_ : nullptr;

  BlockReport report;
  tresult result = kResultFalse;
  auto task = [&] {
    // The measurements run inside the task because CPU time is per thread. The log entry is
    // written before the clocks start, and the CPU reading sits inside the wall-clock one, so
    // neither covers the recorder.
    const test_support::AllocationCounter counter;
    recorder_.record("plugin.process", audio_thread);
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::nanoseconds cpu_start = test_support::thread_cpu_time();
    result = processor->process(data);
    report.cpu_time = test_support::thread_cpu_time() - cpu_start;
    report.duration = std::chrono::steady_clock::now() - start;
    report.allocations = counter.count();
  };
  audio_->run(task);
  project_time_ += frames;
  if (use_64bit_) collect_64bit(frames);
  report.status_ok = result == kResultOk;
  report.flags_consistent = true;
  if (with_outputs) {
    // One flag bit per channel: with flags 0b10 channel 0 is skipped and channel 1 must be all
    // zeros. The limit of 64 keeps the shift inside the 64-bit mask.
    for (std::uint32_t c = 0; c < channels_ && c < 64; ++c) {
      if ((output.silenceFlags & (uint64{1} << c)) == 0) continue;
      for (const float s : this->output(c)) {
        if (s != 0.0f) report.flags_consistent = false;
      }
    }
    report.flags_cleared = output.silenceFlags == 0;
  } else {
    report.flags_cleared = true;
  }
  return report;
}

std::vector<ParamInfo> Vst3Driver::params() const {
  std::vector<ParamInfo> all;
  const int32 count = controller->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    recorder_.record("plugin.getParameterInfo", main_thread);
    // Failed lookups and the MIDI-assigned parameters found by the constructor are left out, so a
    // position in the result isn't the plug-in's parameter index.
    if (controller->getParameterInfo(i, info) != kResultOk || midi_params_.count(info.id) != 0) {
      continue;
    }
    ParamInfo p;
    p.id = info.id;
    p.name = to_utf8(info.title);
    p.min_value = 0.0;
    p.max_value = 1.0;
    p.default_value = info.defaultNormalizedValue;
    p.steps = info.stepCount;
    p.automatable = (info.flags & ParameterInfo::kCanAutomate) != 0;
    p.hidden = (info.flags & ParameterInfo::kIsHidden) != 0;
    all.push_back(p);
  }
  return all;
}

double Vst3Driver::value(std::uint32_t id) const {
  recorder_.record("plugin.getParamNormalized", main_thread);
  return controller->getParamNormalized(id);
}

std::optional<std::string> Vst3Driver::text(std::uint32_t id, double v) const {
  String128 display{};
  recorder_.record("plugin.getParamStringByValue", main_thread);
  if (controller->getParamStringByValue(id, v, display) != kResultOk) return std::nullopt;
  return to_utf8(display);
}

std::optional<double> Vst3Driver::parse(std::uint32_t id, const std::string& display) const {
  // getParamValueByString takes a non-const character pointer, so it gets a local, writable copy
  // of the text.
  std::u16string wide = to_utf16(display);
  ParamValue v = 0.0;
  recorder_.record("plugin.getParamValueByString", main_thread);
  if (controller->getParamValueByString(id, wide.data(), v) != kResultOk) return std::nullopt;
  return v;
}

// While processing, the events go to the processor in an empty block on the audio thread.
// Otherwise only parameter values are applied, straight to the controller and without their time;
// notes and MIDI are skipped.
void Vst3Driver::flush(std::span<const HostEvent> events) {
  if (processing_) {
    // The host's parameter flush: a block without samples and without audio buffers.
    EventList list;
    ParameterChanges changes;
    append_vst3_events(events, list, changes);
    process_data(0, false, &list, &changes, nullptr);
    return;
  }
  for (const HostEvent& e : events) {
    if (e.kind != HostEvent::Kind::param_value) continue;
    recorder_.record("plugin.setParamNormalized", main_thread);
    controller->setParamNormalized(e.param, e.value);
  }
}

std::optional<std::string> Vst3Driver::save(std::size_t chunk) {
  MemoryBStream stream({}, static_cast<int32>(chunk));
  recorder_.record("plugin.getState", main_thread);
  if (component->getState(&stream) != kResultOk) return std::nullopt;
  return stream.text();
}

bool Vst3Driver::load(const std::string& state, std::size_t chunk) {
  MemoryBStream stream(state, static_cast<int32>(chunk));
  recorder_.record("plugin.setState", main_thread);
  if (component->setState(&stream) != kResultOk) return false;
  // setState has moved the read position, so the stream is rewound for the controller to read the
  // same state from the start. A refused setState returns before the controller is touched.
  stream.seek(0, IBStream::kIBSeekSet, nullptr);
  recorder_.record("plugin.setComponentState", main_thread);
  return controller->setComponentState(&stream) == kResultOk;
}

}  // namespace integration
