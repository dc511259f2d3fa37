/*
 * Presents one Plugin object to the host as component, audio processor, edit controller, MIDI
 * mapping and unit list at once, so both halves share the same parameters. setupProcessing stores
 * the rate and block size, and setActive hands them to the plug-in. process turns parameter queues
 * and notes into events_, runs the plug-in on the host's output buffers and closes the block. MIDI
 * controllers arrive as hidden parameters whose changes become events. Editor gestures travel the
 * other way, from gui_context_ to the host's component handler.
 */
#include "vst3_plugin.hpp"

#include "abi_guard.hpp"
#include "denormal_guard.hpp"
#include "plugkit/formatters.hpp"
#include "plugkit/log.hpp"
#include "plugkit/state.hpp"
#include "utf16.hpp"
#include "vst3_iids.hpp"
#include "vst3_view.hpp"

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace plugkit {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr std::string_view k_log_target = "plugkit::vst3";
// 64 * 2^20 = 67,108,864 bytes, the most text setState will gather from a stream.
constexpr std::size_t k_max_state_bytes = 64U << 20;

// Throwing here means the constructor never completes with an empty plugin_, which the other
// methods dereference without a check. The exception leaves through the constructor into the
// guarded call in createInstance.
std::unique_ptr<Plugin> create_checked(const PluginDefinition& definition) {
  std::unique_ptr<Plugin> plugin = definition.create();
  if (!plugin) throw std::runtime_error("the plug-in factory returned no object");
  return plugin;
}

// Channel pressure and pitch bend are numbered after the 128 ordinary controllers in VST3, so they
// get names of their own; controller 74 becomes "MIDI CC 74".
std::string midi_param_name(int controller) {
  if (controller == kAfterTouch) return "MIDI Channel Pressure";
  if (controller == kPitchBend) return "MIDI Pitch Bend";
  return "MIDI CC " + std::to_string(controller);
}

// The plain value VST3 hosts may show: the float's plain value, the integer's index.
double plain_of(const ParamRef& ref, double normalized) noexcept {
  switch (ref.kind()) {
    case ParamKind::float_param:
      return ref.as_float()->preview_plain(normalized);
    case ParamKind::int_param:
      return ref.as_int()->preview_plain(normalized);
    case ParamKind::bool_param:
      return normalized >= 0.5 ? 1.0 : 0.0;
    case ParamKind::enum_param:
      return ref.as_enum()->preview_plain(normalized);
  }
  // Reached only for a kind outside the four cases; the value then passes through unchanged.
  return normalized;
}

// The counterpart of plain_of. Integer and enum values are rounded to the nearest index first, so
// a plain 2.6 is treated as 3; a bool splits at 0.5.
double normalized_of(const ParamRef& ref, double plain) noexcept {
  switch (ref.kind()) {
    case ParamKind::float_param:
      return ref.as_float()->preview_normalized(static_cast<float>(plain));
    case ParamKind::int_param:
      return ref.as_int()->preview_normalized(static_cast<int>(std::lround(plain)));
    case ParamKind::bool_param:
      return plain >= 0.5 ? 1.0 : 0.0;
    case ParamKind::enum_param:
      return ref.as_enum()->preview_normalized(static_cast<int>(std::lround(plain)));
  }
  return plain;
}

}  // namespace

// Each member is made from an earlier one: the checked plug-in gives the parameters, these give
// the table, and the editor comes from the plug-in. Members are initialized in declaration order,
// so the class must keep declaring them in this sequence.
Vst3Plugin::Vst3Plugin(const PluginDefinition& definition)
    : definition_(definition),
      plugin_(create_checked(definition)),
      params_(plugin_->params()),
      table_(params_->param_map()),
      editor_(plugin_->editor()) {
  // The context is shared with the view that createView makes. Its callback holds a bare this
  // pointer, so it must not run once this object is gone.
  gui_context_ =
      std::make_shared<HostGuiContext>(table_, k_host_api_vst3, [this] { send_gestures(); });
  build_units();
  for (int c = 0; c < midi_controller_count; ++c) {
    // A clash is reported, not resolved. getParamNormalized and setParamNormalized test the MIDI
    // range first, so a parameter with such an id cannot be reached through them.
    if (table_.index_of(midi_param_base + static_cast<ParamID>(c))) {
      log(LogLevel::error, k_log_target,
          "a parameter shares its host id with " + midi_param_name(c));
    }
  }
}

Vst3Plugin::~Vst3Plugin() {
  // Gives back the reference setComponentHandler took, for a host that never cleared the handler.
  if (handler_ != nullptr) handler_->release();
}

// Turns the parameters' group paths into a unit tree. A group of "Osc" then "Pitch" creates unit 1
// under the root and unit 2 under unit 1; a later "Osc" then "Level" reuses unit 1 and adds unit
// 3. Parents are thus always listed before their children.
void Vst3Plugin::build_units() {
  entry_units_.reserve(table_.size());
  for (std::size_t i = 0; i < table_.size(); ++i) {
    UnitID parent = kRootUnitId;
    std::string path;
    for (const std::string& part : split_group_path(table_.entry(i).group)) {
      path += path.empty() ? part : "/" + part;
      // Compared by full path, not by name, so that two groups called "Level" under different
      // parents stay separate units.
      const auto found =
          std::find_if(units_.begin(), units_.end(), [&](const Unit& u) { return u.path == path; });
      if (found != units_.end()) {
        parent = found->id;
        continue;
      }
      // The id is the position in units_ plus one, since 0 is the root. getUnitInfo and selectUnit
      // rely on this, so units must not be removed or reordered.
      const UnitID id = static_cast<UnitID>(units_.size()) + 1;
      units_.push_back({id, parent, part, path});
      parent = id;
    }
    // Exactly one entry per parameter, in table order, so that getParameterInfo can use the same
    // index. A parameter without a group stays at the root.
    entry_units_.push_back(parent);
  }
}

tresult PLUGIN_API Vst3Plugin::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // Each interface is a different base with its own address, so each branch needs its own cast
  // before the pointer loses its type. FUnknown is always answered through IComponent, which gives
  // the object one stable identity.
  if (iid_equal(iid, k_iid_funknown) || iid_equal(iid, k_iid_plugin_base) ||
      iid_equal(iid, k_iid_component)) {
    *obj = static_cast<IComponent*>(this);
  } else if (iid_equal(iid, k_iid_audio_processor)) {
    *obj = static_cast<IAudioProcessor*>(this);
  } else if (iid_equal(iid, k_iid_process_context_requirements)) {
    *obj = static_cast<IProcessContextRequirements*>(this);
  } else if (iid_equal(iid, k_iid_edit_controller)) {
    *obj = static_cast<IEditController*>(this);
  } else if (iid_equal(iid, k_iid_midi_mapping)) {
    *obj = static_cast<IMidiMapping*>(this);
  } else if (iid_equal(iid, k_iid_unit_info)) {
    *obj = static_cast<IUnitInfo*>(this);
  } else {
    return kNoInterface;
  }
  // Only a successful query adds a reference; the caller must release it.
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API Vst3Plugin::addRef() {
  return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API Vst3Plugin::release() {
  const uint32 left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The delete also destroys the plug-in's own object, so it runs inside a guard. The returned
  // count comes from a local, because the members are gone by then.
  if (left == 0) guarded_void("vst3 release", [this] { delete this; });
  return left;
}

tresult PLUGIN_API Vst3Plugin::initialize(FUnknown*) {
  // A count, not a flag: component and controller are the same object, so a host may initialize
  // and terminate it once for each role.
  ++initialized_;
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::terminate() {
  // Surplus calls stop at zero. The handler is let go when the count is zero, so with two
  // initialize calls the first terminate keeps it and the second drops it.
  if (initialized_ > 0) --initialized_;
  if (initialized_ == 0) setComponentHandler(nullptr);
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getControllerClassId(TUID) {
  // There is no separate controller class to name; the controller interface is obtained from this
  // object through queryInterface.
  return kNotImplemented;
}

tresult PLUGIN_API Vst3Plugin::setIoMode(IoMode) {
  return kResultOk;
}

// Channels share one main bus per direction. With 0 input and 2 output channels there is no audio
// input bus and one output bus. The event input exists only if the definition names it.
int32 PLUGIN_API Vst3Plugin::getBusCount(MediaType type, BusDirection dir) {
  const PluginInfo& info = definition_.info();
  if (type == kAudio) {
    return (dir == kInput ? info.audio_input_channels : info.audio_output_channels) > 0 ? 1 : 0;
  }
  if (type == kEvent) return dir == kInput && !info.note_input_name.empty() ? 1 : 0;
  return 0;
}

tresult PLUGIN_API Vst3Plugin::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                          BusInfo& bus) {
  // This check also rules out unknown media types and event outputs, whose bus count is 0. The
  // else branch below therefore deals with the event input only.
  if (index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
  const PluginInfo& info = definition_.info();
  bus = {};
  bus.mediaType = type;
  bus.direction = dir;
  bus.busType = kMain;
  bus.flags = BusInfo::kDefaultActive;
  if (type == kAudio) {
    bus.channelCount =
        static_cast<int32>(dir == kInput ? info.audio_input_channels : info.audio_output_channels);
    copy_utf16(bus.name, std::size(bus.name), dir == kInput ? "Input" : "Output");
  } else {
    // For an event bus this is the number of MIDI channels, in line with the 0 to 15 range used
    // for notes and controllers.
    bus.channelCount = 16;
    copy_utf16(bus.name, std::size(bus.name), info.note_input_name);
  }
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
  return kNotImplemented;
}

tresult PLUGIN_API Vst3Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
  // Only checks that the bus exists; no activation state is kept, and process does not depend on
  // one.
  return index >= 0 && index < getBusCount(type, dir) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API Vst3Plugin::setActive(TBool state) {
  return guarded("vst3 setActive", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    // Done on both activation and deactivation, so that events left from an earlier run do not
    // reach the next one.
    events_.clear();
    if (!state) return kResultOk;
    // The plug-in is initialized before its parameters are prepared. If it refuses, the parameters
    // and the transport rate are left as they were and the host sees the failure.
    if (!plugin_->initialize({sample_rate_, 0, max_block_})) return kResultFalse;
    for (const ParamMapEntry& entry : table_.map()) entry.param->prepare(sample_rate_);
    transport_.sample_rate = sample_rate_;
    return kResultOk;
  });
}

tresult PLUGIN_API Vst3Plugin::setState(IBStream* state) {
  return guarded("vst3 setState", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    if (state == nullptr) return kInvalidArgument;
    std::string text;
    char chunk[16384];
    // Some hosts' streams answer a read that meets the end with an error and the bytes they
    // had: those bytes count, and the stream ends there. A truncated state then fails the
    // JSON check like any other.
    for (bool more = true; more;) {
      int32 read = 0;
      more = state->read(chunk, sizeof chunk, &read) == kResultOk;
      // The count comes from the host and sets how much of chunk is appended, so it must lie
      // within the array before it is used.
      if (read < 0 || read > static_cast<int32>(sizeof chunk)) {
        log(LogLevel::warn, k_log_target, "state refused: the host's stream failed");
        return kResultFalse;
      }
      if (read == 0) break;
      text.append(chunk, static_cast<std::size_t>(read));
      // Tested after each append, so text can pass the limit by at most one 16 KiB chunk before
      // the state is refused.
      if (text.size() > k_max_state_bytes) {
        log(LogLevel::warn, k_log_target, "state refused: larger than 64 MiB");
        return kResultFalse;
      }
    }
    // Parsing waits until the whole stream has been gathered; a refused stream returns before any
    // parameter is touched.
    const Result<StateLoadReport> loaded = read_state(text, table_.map(), *params_);
    if (!loaded) {
      log(LogLevel::warn, k_log_target, "state refused: " + loaded.error());
      return kResultFalse;
    }
    return kResultOk;
  });
}

tresult PLUGIN_API Vst3Plugin::getState(IBStream* state) {
  return guarded("vst3 getState", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    if (state == nullptr) return kInvalidArgument;
    std::string text = write_state(definition_.info().version, table_.map(), *params_);
    char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      int32 written = 0;
      // The stream counts in int32, so one request is capped at 2^30 bytes; a 3 GiB text would go
      // out as at least three writes.
      const int32 request = static_cast<int32>(std::min<std::size_t>(left, 1U << 30));
      // A short write is continued from where it stopped. One that reports success with no bytes
      // counts as failure, since the loop would otherwise never end.
      if (state->write(data, request, &written) != kResultOk || written <= 0) return kResultFalse;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    return kResultOk;
  });
}

// Accepts only the layout the definition already has: the bus counts must match, and the output
// must be mono for one channel and stereo otherwise. Nothing is stored, so a refusal changes
// nothing.
tresult PLUGIN_API Vst3Plugin::setBusArrangements(SpeakerArrangement*, int32 input_count,
                                                  SpeakerArrangement* outputs, int32 output_count) {
  const PluginInfo& info = definition_.info();
  if (input_count != getBusCount(kAudio, kInput) || output_count != getBusCount(kAudio, kOutput)) {
    return kResultFalse;
  }
  if (output_count == 1) {
    const SpeakerArrangement wanted =
        info.audio_output_channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    if (outputs == nullptr || outputs[0] != wanted) return kResultFalse;
  }
  return kResultTrue;
}

tresult PLUGIN_API Vst3Plugin::getBusArrangement(BusDirection dir, int32 index,
                                                 SpeakerArrangement& arr) {
  if (dir != kOutput || index != 0 || getBusCount(kAudio, kOutput) == 0) return kInvalidArgument;
  arr = definition_.info().audio_output_channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::canProcessSampleSize(int32 size) {
  return size == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::setupProcessing(ProcessSetup& setup) {
  // Written as a negated comparison so that NaN is refused along with zero and negative rates;
  // isfinite then rules out infinity.
  if (setup.symbolicSampleSize != kSample32 || !(setup.sampleRate > 0.0) ||
      !std::isfinite(setup.sampleRate)) {
    return kResultFalse;
  }
  // Only stored here; setActive passes the values to the plug-in, so a new setup takes effect at
  // the next activation. A negative block size becomes 0.
  sample_rate_ = static_cast<float>(setup.sampleRate);
  max_block_ = static_cast<std::uint32_t>(std::max<int32>(setup.maxSamplesPerBlock, 0));
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::setProcessing(TBool) {
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::process(ProcessData& data) {
  const DenormalGuard denormals;
  // Both readers fill events_ before begin_block is called below. Parameter values are also set by
  // then, so the plug-in sees them from the start of the block.
  read_parameter_changes(data.inputParameterChanges);
  read_events(data.inputEvents);
  // Cleared for every block, so that a missing context or an invalid tempo does not leave the
  // previous block's values in place.
  transport_.tempo.reset();
  transport_.playing = false;
  if (const Vst::ProcessContext* context = data.processContext) {
    if ((context->state & Vst::ProcessContext::kTempoValid) != 0 && std::isfinite(context->tempo) &&
        context->tempo > 0.0) {
      transport_.tempo = context->tempo;
    }
    transport_.playing = (context->state & Vst::ProcessContext::kPlaying) != 0;
  }

  AudioBuffer buffer;
  buffer.frames = static_cast<std::uint32_t>(std::max<int32>(data.numSamples, 0));
  // A host may call without audio buffers just to deliver parameter changes. The buffer then gets
  // no channels, but the plug-in still runs and the events are still delivered.
  if (data.numOutputs > 0 && data.outputs != nullptr &&
      data.outputs[0].channelBuffers32 != nullptr && data.symbolicSampleSize == kSample32) {
    buffer.channels = data.outputs[0].channelBuffers32;
    buffer.channel_count =
        static_cast<std::uint32_t>(std::max<int32>(data.outputs[0].numChannels, 0));
    // A set flag tells the host that the channel is silent and may be skipped; clearing them all
    // declares the output audible.
    data.outputs[0].silenceFlags = 0;
  }
  // begin_block and end_block must enclose the plug-in's process call. end_block runs before the
  // status is examined, so a failed block is closed too.
  events_.begin_block(buffer.frames);
  plugkit::ProcessContext context(events_, transport_);
  const ProcessStatus status = plugin_->process(buffer, context);
  events_.end_block();
  return status == ProcessStatus::error ? kResultFalse : kResultOk;
}

uint32 PLUGIN_API Vst3Plugin::getTailSamples() {
  // Tells the host not to stop processing on account of silent input.
  return kInfiniteTail;
}

uint32 PLUGIN_API Vst3Plugin::getProcessContextRequirements() {
  // Lists what process reads from the host's context: the tempo and the playing state. Reading
  // another field there means adding its flag here.
  return IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTransportState;
}

tresult PLUGIN_API Vst3Plugin::setComponentState(IBStream*) {
  // The component is this object: its state is already in place.
  return kResultOk;
}

int32 PLUGIN_API Vst3Plugin::getParameterCount() {
  // Indices run through the table first and the MIDI controllers after it: with 10 parameters,
  // index 10 is controller 0.
  return static_cast<int32>(table_.size()) + midi_controller_count;
}

tresult PLUGIN_API Vst3Plugin::getParameterInfo(int32 index, ParameterInfo& info) {
  return guarded("vst3 getParameterInfo", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    if (index < 0 || index >= getParameterCount()) return kInvalidArgument;
    info = {};
    const auto i = static_cast<std::size_t>(index);
    if (i >= table_.size()) {
      const int controller = index - static_cast<int32>(table_.size());
      info.id = midi_param_base + static_cast<ParamID>(controller);
      const std::string name = midi_param_name(controller);
      copy_utf16(info.title, std::size(info.title), name);
      copy_utf16(info.shortTitle, std::size(info.shortTitle), name);
      // The middle of the normalized range is pitch bend at rest; the other controllers rest at 0.
      info.defaultNormalizedValue = controller == kPitchBend ? 0.5 : 0.0;
      info.unitId = kRootUnitId;
      // These parameters exist so that getMidiControllerAssignment has ids to return; they are not
      // meant for the host's parameter list.
      info.flags = ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly;
      return kResultOk;
    }
    const ParamMapEntry& entry = table_.entry(i);
    const Param& param = *entry.param.get();
    info.id = table_.host_id(i);
    copy_utf16(info.title, std::size(info.title), param.name());
    copy_utf16(info.shortTitle, std::size(info.shortTitle), param.name());
    info.stepCount = param.step_count();
    info.defaultNormalizedValue = param.default_normalized_value();
    info.unitId = entry_units_[i];
    // Hidden wins over automatable. A parameter that is neither keeps flags at 0, so it is visible
    // but not offered for automation.
    if (param.is_hidden()) {
      info.flags = ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly;
    } else if (param.is_automatable()) {
      info.flags = ParameterInfo::kCanAutomate;
    }
    // Added with |= to keep the flags chosen above.
    if (param.kind() == ParamKind::enum_param) info.flags |= ParameterInfo::kIsList;
    return kResultOk;
  });
}

// Null for an id that is not in the table, so callers must test the result.
Param* Vst3Plugin::find_param(ParamID id) const noexcept {
  const std::optional<std::size_t> index = table_.index_of(id);
  return index ? table_.entry(*index).param.get() : nullptr;
}

int Vst3Plugin::midi_controller_of(ParamID id) noexcept {
  // The range is tested before subtracting because ParamID is unsigned and would wrap for smaller
  // ids. -1 means "not a MIDI controller", and callers test for >= 0.
  if (id < midi_param_base || id >= midi_param_base + midi_controller_count) return -1;
  return static_cast<int>(id - midi_param_base);
}

tresult PLUGIN_API Vst3Plugin::getParamStringByValue(ParamID id, ParamValue normalized,
                                                     String128 text) {
  return guarded("vst3 getParamStringByValue", static_cast<tresult>(kResultFalse),
                 [&]() -> tresult {
                   if (text == nullptr || !std::isfinite(normalized)) return kInvalidArgument;
                   // Controllers have no Param object to format them, so the normalized number
                   // itself is shown.
                   if (const int controller = midi_controller_of(id); controller >= 0) {
                     copy_utf16(text, 128, format_shortest(static_cast<float>(normalized)));
                     return kResultOk;
                   }
                   const Param* param = find_param(id);
                   if (param == nullptr) return kInvalidArgument;
                   copy_utf16(text, 128, param->normalized_value_to_string(normalized, true));
                   return kResultOk;
                 });
}

tresult PLUGIN_API Vst3Plugin::getParamValueByString(ParamID id, TChar* text,
                                                     ParamValue& normalized) {
  return guarded("vst3 getParamValueByString", static_cast<tresult>(kResultFalse),
                 [&]() -> tresult {
                   const Param* param = find_param(id);
                   if (param == nullptr || text == nullptr) return kInvalidArgument;
                   // 4096 units bound the read if the host's text has no terminator. normalized is
                   // written only when the text parses.
                   const std::optional<double> value =
                       param->string_to_normalized_value(utf8_from_utf16(text, 4096));
                   if (!value) return kResultFalse;
                   normalized = *value;
                   return kResultOk;
                 });
}

ParamValue PLUGIN_API Vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue normalized) {
  const std::optional<std::size_t> index = table_.index_of(id);
  // Unknown ids and non-finite values come back unchanged. Controllers outside the table therefore
  // have a plain value equal to the normalized one.
  if (!index || !std::isfinite(normalized)) return normalized;
  return plain_of(table_.entry(*index).param, normalized);
}

ParamValue PLUGIN_API Vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plain) {
  const std::optional<std::size_t> index = table_.index_of(id);
  if (!index || !std::isfinite(plain)) return plain;
  return normalized_of(table_.entry(*index).param, plain);
}

ParamValue PLUGIN_API Vst3Plugin::getParamNormalized(ParamID id) {
  if (const int controller = midi_controller_of(id); controller >= 0) {
    // Relaxed order is enough because each value stands alone: no other data is published through
    // it.
    return midi_values_[static_cast<std::size_t>(controller)].load(std::memory_order_relaxed);
  }
  const Param* param = find_param(id);
  return param == nullptr ? 0.0 : param->normalized_value();
}

tresult PLUGIN_API Vst3Plugin::setParamNormalized(ParamID id, ParamValue value) {
  if (!std::isfinite(value)) return kResultFalse;
  if (const int controller = midi_controller_of(id); controller >= 0) {
    // Clamped before storing, so 1.2 is kept as 1.0. This only updates the value reported back;
    // events for the plug-in are made in read_parameter_changes.
    midi_values_[static_cast<std::size_t>(controller)].store(
        static_cast<float>(std::clamp(value, 0.0, 1.0)), std::memory_order_relaxed);
    return kResultOk;
  }
  Param* param = find_param(id);
  if (param == nullptr) return kInvalidArgument;
  param->set_normalized_value(value);
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::setComponentHandler(IComponentHandler* handler) {
  // Setting the same handler again must leave the count alone. Otherwise the new handler is
  // retained before the old one is released.
  if (handler == handler_) return kResultOk;
  if (handler != nullptr) handler->addRef();
  if (handler_ != nullptr) handler_->release();
  handler_ = handler;
  return kResultOk;
}

IPlugView* PLUGIN_API Vst3Plugin::createView(FIDString name) {
  // One view at a time: the flag is set here and cleared by the callback handed to the view. Until
  // then further requests get null, as do plug-ins without an editor and other view names.
  if (!editor_ || view_open_ || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
    return nullptr;
  return guarded("vst3 createView", static_cast<IPlugView*>(nullptr), [&]() -> IPlugView* {
    view_open_ = true;
    return new Vst3View(*editor_, gui_context_, [this] { view_open_ = false; });
  });
}

tresult PLUGIN_API Vst3Plugin::getMidiControllerAssignment(int32 bus, int16 channel,
                                                           CtrlNumber controller, ParamID& id) {
  if (bus != 0 || channel < 0 || channel > 15 || controller < 0 ||
      controller >= midi_controller_count) {
    return kResultFalse;
  }
  // The channel is checked but does not affect the id: controller 1 on channel 0 and on channel 9
  // both map to midi_param_base + 1.
  id = midi_param_base + static_cast<ParamID>(controller);
  return kResultTrue;
}

int32 PLUGIN_API Vst3Plugin::getUnitCount() {
  // One more than units_ holds, because the root is reported without being stored.
  return static_cast<int32>(units_.size()) + 1;
}

tresult PLUGIN_API Vst3Plugin::getUnitInfo(int32 index, UnitInfo& info) {
  if (index < 0 || index >= getUnitCount()) return kInvalidArgument;
  info = {};
  info.programListId = kNoProgramListId;
  if (index == 0) {
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copy_utf16(info.name, std::size(info.name), "Root");
    return kResultOk;
  }
  // Index 0 was the root, so index 1 is units_[0].
  const Unit& unit = units_[static_cast<std::size_t>(index) - 1];
  info.id = unit.id;
  info.parentUnitId = unit.parent;
  copy_utf16(info.name, std::size(info.name), unit.name);
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getProgramListInfo(int32, ProgramListInfo&) {
  // No program lists exist, in line with the kNoProgramListId that getUnitInfo gives each unit;
  // the other program calls refuse in the same way.
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::getProgramName(ProgramListID, int32, String128) {
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::getProgramInfo(ProgramListID, int32, Vst::CString, String128) {
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::hasProgramPitchNames(ProgramListID, int32) {
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::getProgramPitchName(ProgramListID, int32, int16, String128) {
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::selectUnit(UnitID id) {
  // Units are numbered from the root (0) through the groups (1..count).
  if (id < kRootUnitId || id > static_cast<UnitID>(units_.size())) return kInvalidArgument;
  selected_unit_ = id;
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) {
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::setUnitProgramData(int32, int32, IBStream*) {
  return kResultFalse;
}

void Vst3Plugin::send_gestures() noexcept {
  while (const std::optional<ParamGesture> gesture = gui_context_->next_gesture()) {
    // The queue is drained even without a handler. Those gestures are dropped here, so they are
    // not replayed to a handler set later.
    if (handler_ == nullptr) continue;
    switch (gesture->kind) {
      case ParamGesture::Kind::begin:
        handler_->beginEdit(gesture->host_id);
        break;
      case ParamGesture::Kind::set:
        handler_->performEdit(gesture->host_id, gesture->normalized);
        break;
      case ParamGesture::Kind::end:
        handler_->endEdit(gesture->host_id);
        break;
    }
  }
}

void Vst3Plugin::read_parameter_changes(IParameterChanges* changes) noexcept {
  if (changes == nullptr) return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const ParamID id = queue->getParameterId();
    const int32 points = queue->getPointCount();
    if (points <= 0) continue;
    // Controllers and ordinary parameters part here: each point of a controller queue becomes an
    // event with its own offset, while a parameter takes only one value per block.
    if (const int controller = midi_controller_of(id); controller >= 0) {
      for (int32 p = 0; p < points; ++p) {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue->getPoint(p, offset, value) != kResultOk || !std::isfinite(value)) continue;
        NoteEvent event;
        event.timing = static_cast<std::uint32_t>(std::max<int32>(offset, 0));
        event.value = static_cast<float>(std::clamp(value, 0.0, 1.0));
        if (controller == kAfterTouch) {
          event.kind = NoteEvent::Kind::channel_pressure;
        } else if (controller == kPitchBend) {
          event.kind = NoteEvent::Kind::pitch_bend;
        } else {
          event.kind = NoteEvent::Kind::midi_cc;
          event.cc = static_cast<std::uint8_t>(controller);
        }
        // Stored as well as sent, so that getParamNormalized reports the controller's latest
        // value.
        midi_values_[static_cast<std::size_t>(controller)].store(event.value,
                                                                 std::memory_order_relaxed);
        events_.try_push(event);
      }
      continue;
    }
    Param* param = find_param(id);
    int32 offset = 0;
    ParamValue value = 0.0;
    // Only the last point counts: of three points, index 2 is read, and its offset is not used.
    if (param != nullptr && queue->getPoint(points - 1, offset, value) == kResultOk) {
      param->set_normalized_value(value);
    }
  }
}

void Vst3Plugin::read_events(IEventList* list) noexcept {
  if (list == nullptr) return;
  const int32 count = list->getEventCount();
  for (int32 i = 0; i < count; ++i) {
    Event e{};
    if (list->getEvent(i, e) != kResultOk) continue;
    NoteEvent event;
    event.timing = static_cast<std::uint32_t>(std::max<int32>(e.sampleOffset, 0));
    if (e.type == Event::kNoteOnEvent) {
      // A note-on with velocity 0 is a note-off by MIDI convention. The negated comparison sends a
      // NaN velocity the same way.
      const bool release = !(e.noteOn.velocity > 0.0f);
      event.kind = release ? NoteEvent::Kind::note_off : NoteEvent::Kind::note_on;
      event.channel = static_cast<std::uint8_t>(std::clamp<int16>(e.noteOn.channel, 0, 15));
      // -1 marks a pitch outside 0 to 127; such an event is dropped before the push below. The
      // channel, by contrast, is clamped, so 20 becomes 15.
      event.note = e.noteOn.pitch >= 0 && e.noteOn.pitch <= 127 ? e.noteOn.pitch : -1;
      event.note_id = e.noteOn.noteId;
      event.velocity =
          std::isfinite(e.noteOn.velocity) ? std::clamp(e.noteOn.velocity, 0.0f, 1.0f) : 0.0f;
    } else if (e.type == Event::kNoteOffEvent) {
      event.kind = NoteEvent::Kind::note_off;
      event.channel = static_cast<std::uint8_t>(std::clamp<int16>(e.noteOff.channel, 0, 15));
      event.note = e.noteOff.pitch >= 0 && e.noteOff.pitch <= 127 ? e.noteOff.pitch : -1;
      event.note_id = e.noteOff.noteId;
      event.velocity =
          std::isfinite(e.noteOff.velocity) ? std::clamp(e.noteOff.velocity, 0.0f, 1.0f) : 0.0f;
    } else {
      // Other event types have no counterpart here and are passed over.
      continue;
    }
    if (event.note < 0) continue;
    events_.try_push(event);
  }
}

}  // namespace plugkit
