/*
 * Loads a CLAP plug-in from a shared library and runs it without a real-time host. The calls go
 * open, create, then any set_values, then activate, and process once per block; each step relies
 * on the pointers that the earlier ones stored. The steps that can fail return a message, and an
 * empty optional means success, whereas for value() it means that there is no value. Events and
 * state reach the plug-in through small C callback tables whose ctx points at objects on the
 * caller's stack, valid only during that call.
 */
#include "clap_host.hpp"

#include "shown_name.hpp"

#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/plugin-factory.h>
#include <clap/stream.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace render {
namespace {

// Answers null for every extension id, so the plug-in has to manage with the core host interface.
const void* host_get_extension(const clap_host*, const char*) {
  return nullptr;
}
// Serves restart, process and callback requests alike by dropping them; a plug-in that asks for a
// main-thread callback never gets one from this host.
void host_request_nothing(const clap_host*) {}

// Input event list over prepared events.
struct EventList {
  // Borrowed pointers: the events they point to must stay in place until the plug-in call returns.
  std::vector<const clap_event_header*> headers;

  static std::uint32_t size(const clap_input_events* list) {
    return static_cast<std::uint32_t>(static_cast<const EventList*>(list->ctx)->headers.size());
  }
  static const clap_event_header* get(const clap_input_events* list, std::uint32_t index) {
    const auto& headers = static_cast<const EventList*>(list->ctx)->headers;
    return index < headers.size() ? headers[index] : nullptr;
  }
};

// Claims success so that the plug-in carries on, though its output events go nowhere.
bool discard_output(const clap_output_events*, const clap_event_header*) {
  return true;
}

struct ReadStream {
  const std::string* bytes;
  std::size_t offset = 0;

  static std::int64_t read(const clap_istream* stream, void* buffer, std::uint64_t size) {
    auto* self = static_cast<ReadStream*>(stream->ctx);
    // The offset never passes the size, so the subtraction cannot wrap. With 10 bytes, 8 already
    // read and 4 asked for, it gives 2; the next call gives 0, which CLAP reads as the end of the
    // stream.
    const std::size_t count = std::min<std::size_t>(size, self->bytes->size() - self->offset);
    std::memcpy(buffer, self->bytes->data() + self->offset, count);
    self->offset += count;
    return static_cast<std::int64_t>(count);
  }
};

}  // namespace

// Undoes the setup backwards, with the library unloaded last because every earlier call runs code
// inside it. The two flags record how far activate got, so only steps that succeeded are reversed.
ClapHost::~ClapHost() {
  if (plugin_ != nullptr) {
    if (processing_) plugin_->stop_processing(plugin_);
    if (activated_) plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
  }
  if (entry_ != nullptr) entry_->deinit();
  if (module_ != nullptr) dlclose(module_);
}

std::optional<std::string> ClapHost::open(const std::string& path) {
  path_ = path;
  const std::string shown = shown_name(path);
  // dlopen searches the library path only for names without a slash, so "a.clap" becomes
  // "./a.clap".
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes unresolved symbols fail here, where they can be reported, rather than at a
  // first call during rendering; RTLD_LOCAL keeps the plug-in's symbols from serving libraries
  // loaded later.
  module_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) {
    // dlerror's text starts with the path it was given, which the message names already.
    std::string_view reason = dlerror();
    const std::string repeated = file + ": ";
    if (reason.starts_with(repeated)) reason.remove_prefix(repeated.size());
    return "cannot load plug-in " + shown + ": " + shown_name(reason);
  }
  entry_ = static_cast<const clap_plugin_entry*>(dlsym(module_, "clap_entry"));
  if (entry_ == nullptr) return "no clap_entry in " + shown;
  return std::nullopt;
}

std::optional<std::string> ClapHost::create() {
  const std::string shown = shown_name(path_);
  if (!entry_->init(path_.c_str())) {
    // Clearing the entry keeps the destructor from calling deinit after a failed init.
    entry_ = nullptr;
    return "clap_entry init failed for " + shown;
  }
  const auto* factory =
      static_cast<const clap_plugin_factory*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (factory == nullptr || factory->get_plugin_count(factory) == 0) {
    return "no plug-in factory in " + shown;
  }
  const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);

  host_.clap_version = CLAP_VERSION;
  // The plug-in keeps the address of host_ for its whole life, which is one reason why this object
  // must not be copied or moved.
  host_.host_data = this;
  host_.name = "quarvent-render";
  host_.vendor = "Morvantis";
  host_.url = "";
  host_.version = "0.1.0";
  host_.get_extension = host_get_extension;
  host_.request_restart = host_request_nothing;
  host_.request_process = host_request_nothing;
  host_.request_callback = host_request_nothing;

  plugin_ = factory->create_plugin(factory, &host_, descriptor->id);
  if (plugin_ == nullptr) return "cannot create the plug-in of " + shown;
  if (!plugin_->init(plugin_)) {
    plugin_->destroy(plugin_);
    // Already destroyed here, so the pointer is cleared to stop the destructor from destroying it
    // again.
    plugin_ = nullptr;
    return "plug-in init failed for " + shown;
  }
  // Both extensions are optional: a null pointer is no error here, and the methods that need one
  // check for it.
  params_ =
      static_cast<const clap_plugin_params*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
  state_ = static_cast<const clap_plugin_state*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
  return std::nullopt;
}

std::optional<std::string> ClapHost::activate(double sample_rate, std::uint32_t max_block) {
  // The minimum block is 1, so a short last block is allowed; process must not be given more than
  // max_block frames.
  if (!plugin_->activate(plugin_, sample_rate, 1, max_block)) return "plug-in activation failed";
  // Set before start_processing is tried, so that a refusal there still leads to deactivate in the
  // destructor.
  activated_ = true;
  if (!plugin_->start_processing(plugin_)) return "plug-in refused to start processing";
  processing_ = true;
  return std::nullopt;
}

std::optional<std::string> ClapHost::set_values(const std::vector<ParamValue>& values) {
  if (values.empty()) return std::nullopt;
  if (params_ == nullptr) return "the plug-in has no parameters";
  if (activated_) return "parameters can be set only before activation";
  std::vector<clap_event_param_value> events;
  // Reserving the full count up front avoids regrowth; the header pointers are taken only after
  // the last event is added.
  events.reserve(values.size());
  for (const ParamValue& value : values) {
    clap_event_param_value& event = events.emplace_back();
    event.header = {sizeof(clap_event_param_value), 0, CLAP_CORE_EVENT_SPACE_ID,
                    CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = value.id;
    // With no cookie the plug-in has to find the parameter by its id.
    event.cookie = nullptr;
    // In CLAP -1 is a wildcard, so these four fields address the parameter as a whole and not a
    // single note, port, channel or key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value.value;
  }
  EventList list;
  for (const clap_event_param_value& event : events) list.headers.push_back(&event.header);
  const clap_input_events in_events{&list, EventList::size, EventList::get};
  const clap_output_events out_events{nullptr, discard_output};
  params_->flush(plugin_, &in_events, &out_events);
  return std::nullopt;
}

std::optional<double> ClapHost::value(clap_id id) const {
  double value = 0.0;
  // A missing extension and an id that the plug-in does not know give the same empty result.
  if (params_ == nullptr || !params_->get_value(plugin_, id, &value)) return std::nullopt;
  return value;
}

std::optional<std::string> ClapHost::load_state(const std::string& bytes) {
  if (state_ == nullptr) return "the plug-in has no state extension";
  ReadStream reader{&bytes};
  clap_istream stream{&reader, ReadStream::read};
  if (!state_->load(plugin_, &stream)) return "the plug-in refused the state";
  return std::nullopt;
}

void ClapHost::process(float* left, float* right, std::uint32_t frames, std::uint64_t start_sample,
                       const std::vector<TimedEvent>& events, std::size_t& next_event,
                       double tempo) {
  // The block's own events only: the whole score's would be reserved again every block.
  const std::uint64_t end_sample = start_sample + frames;
  // Resumes at the caller's cursor, so `events` must be sorted by sample and next_event must start
  // at 0 and be passed back unchanged for each block.
  const auto first = events.begin() + static_cast<std::ptrdiff_t>(next_event);
  const auto last = std::partition_point(
      first, events.end(), [&](const TimedEvent& event) { return event.sample < end_sample; });
  // Leaves the cursor on the first event of a later block. With start 512 and 256 frames the end
  // is 768: an event at 700 is sent now, one at 768 waits.
  next_event = static_cast<std::size_t>(last - events.begin());
  std::vector<clap_event_midi> midi;
  midi.reserve(static_cast<std::size_t>(last - first));
  for (auto it = first; it != last; ++it) {
    const TimedEvent& event = *it;
    // Offsets count from the block's start, so 700 becomes 188; an event earlier than the block is
    // sent at 0 instead of wrapping to a huge offset.
    const auto offset =
        static_cast<std::uint32_t>(event.sample > start_sample ? event.sample - start_sample : 0);
    clap_event_midi& m = midi.emplace_back();
    m.header = {sizeof(clap_event_midi), offset, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    m.port_index = 0;
    // Always copies three bytes; shorter messages carry their unused bytes along.
    std::memcpy(m.data, event.midi, 3);
  }
  // The vector is complete, so its element addresses are stable now.
  EventList block;
  for (const clap_event_midi& m : midi) block.headers.push_back(&m.header);

  clap_input_events in_events{&block, EventList::size, EventList::get};
  clap_output_events out_events{nullptr, discard_output};
  // The plug-in writes straight into the caller's buffers, each of which must hold at least
  // `frames` floats.
  float* channels[2] = {left, right};
  clap_audio_buffer output{};
  output.data32 = channels;
  output.channel_count = 2;

  clap_event_transport transport{};
  transport.header = {sizeof(clap_event_transport), 0, CLAP_CORE_EVENT_SPACE_ID,
                      CLAP_EVENT_TRANSPORT, 0};
  transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
  transport.tempo = tempo;
  transport.tsig_num = 4;
  transport.tsig_denom = 4;

  clap_process process{};
  process.steady_time = steady_time_;
  process.frames_count = frames;
  process.transport = &transport;
  process.audio_outputs = &output;
  process.audio_outputs_count = 1;
  process.in_events = &in_events;
  process.out_events = &out_events;
  plugin_->process(plugin_, &process);
  // Runs on from block to block independently of start_sample, giving the plug-in a clock that
  // never steps back.
  steady_time_ += frames;
}

}  // namespace render
