/*
 * Wraps one plug-in object as a CLAP instance: C callbacks find the wrapper through plugin_data
 * and forward to its methods. In each block the host's events are read first, changing parameters
 * at once and queueing notes, then the plug-in renders, and last the editor's pending gestures go
 * out to the host. A flush does the same parameter exchange without notes or audio. Parameters are
 * stored normalized and converted at the host boundary, and state is saved and loaded as one text
 * over the same parameter table.
 */
#include "clap_plugin.hpp"

#include "abi_guard.hpp"
#include "denormal_guard.hpp"
#include "midi_decoder.hpp"
#include "plugkit/log.hpp"
#include "plugkit/state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace plugkit {

namespace {

constexpr std::string_view k_log_target = "plugkit::clap";
// Refuse states larger than this; no real state comes near it.
constexpr std::size_t k_max_state_bytes = 64U << 20;

// Hosts see continuous parameters as 0..1 and stepped ones as 0..step count.
double to_host_value(const Param& param, double normalized) noexcept {
  const int steps = param.step_count();
  // With 4 steps a normalized 0.3 gives 1.2 and is rounded to 1; the host never sees a value
  // between steps.
  return steps > 0 ? std::round(normalized * steps) : normalized;
}

double from_host_value(const Param& param, double value) noexcept {
  const int steps = param.step_count();
  // The inverse without rounding: with 4 steps, 2 becomes 0.5. It is also used for modulation
  // amounts, where 1 becomes an offset of 0.25. The step check also avoids a division by zero.
  return steps > 0 ? value / steps : value;
}

// Cuts text that does not fit and still terminates it: a size of 8 keeps at most 7 bytes. A size
// of 0 has no room even for the terminator, so nothing is written.
void copy_text(char* destination, std::size_t size, const std::string& text) noexcept {
  if (size == 0) return;
  std::snprintf(destination, size, "%s", text.c_str());
}

// CLAP events begin with their header, so the header pointer can be cast to the full event. The
// size check comes first, so an event shorter than the struct gives null and its missing fields
// are never read.
template <typename Event>
const Event* event_as(const clap_event_header_t* header) noexcept {
  return header->size >= sizeof(Event) ? reinterpret_cast<const Event*>(header) : nullptr;
}

// Throws on a null object, so the constructor ends early and plugin_ is never null in a finished
// instance; the other methods rely on that.
std::unique_ptr<Plugin> create_checked(const PluginDefinition& definition) {
  std::unique_ptr<Plugin> plugin = definition.create();
  if (!plugin) throw std::runtime_error("the plug-in factory returned no object");
  return plugin;
}

// Keys outside 0..127 become -1, the value CLAP uses for an unspecified key.
std::int16_t note_or_none(std::int16_t key) noexcept {
  return key >= 0 && key <= 127 ? key : static_cast<std::int16_t>(-1);
}

// C thunks of the CLAP tables.
const clap_plugin_audio_ports_t k_audio_ports = {
    [](const clap_plugin_t* p, bool is_input) noexcept {
      return ClapPlugin::from(p).audio_port_count(is_input);
    },
    [](const clap_plugin_t* p, std::uint32_t index, bool is_input,
       clap_audio_port_info_t* info) noexcept {
      return ClapPlugin::from(p).audio_port_info(index, is_input, info);
    },
};

const clap_plugin_note_ports_t k_note_ports = {
    [](const clap_plugin_t* p, bool is_input) noexcept {
      return ClapPlugin::from(p).note_port_count(is_input);
    },
    [](const clap_plugin_t* p, std::uint32_t index, bool is_input,
       clap_note_port_info_t* info) noexcept {
      return ClapPlugin::from(p).note_port_info(index, is_input, info);
    },
};

// Positional entries in the field order of clap_plugin_params_t: count, info, value, value to
// text, text to value, flush.
const clap_plugin_params_t k_params = {
    [](const clap_plugin_t* p) noexcept { return ClapPlugin::from(p).param_count(); },
    [](const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info) noexcept {
      return ClapPlugin::from(p).param_info(index, info);
    },
    [](const clap_plugin_t* p, clap_id id, double* value) noexcept {
      return ClapPlugin::from(p).param_value(id, value);
    },
    [](const clap_plugin_t* p, clap_id id, double value, char* display,
       std::uint32_t size) noexcept {
      return ClapPlugin::from(p).param_value_to_text(id, value, display, size);
    },
    [](const clap_plugin_t* p, clap_id id, const char* display, double* value) noexcept {
      return ClapPlugin::from(p).param_text_to_value(id, display, value);
    },
    [](const clap_plugin_t* p, const clap_input_events_t* in,
       const clap_output_events_t* out) noexcept { ClapPlugin::from(p).param_flush(in, out); },
};

const clap_plugin_state_t k_state = {
    [](const clap_plugin_t* p, const clap_ostream_t* stream) noexcept {
      return ClapPlugin::from(p).save_state(stream);
    },
    [](const clap_plugin_t* p, const clap_istream_t* stream) noexcept {
      return ClapPlugin::from(p).load_state(stream);
    },
};

}  // namespace

// The members are built in declaration order, which this list follows: the parameters come from
// the plug-in object and the table from the parameters. Reordering the fields in the class would
// break that chain.
ClapPlugin::ClapPlugin(const clap_host_t* host, const ClapDescriptor& descriptor,
                       const PluginDefinition& definition)
    : host_(host),
      definition_(definition),
      plugin_(create_checked(definition)),
      params_(plugin_->params()),
      table_(params_->param_map()),
      editor_(plugin_->editor()) {
  // The callback captures this and reads host_params_ at call time. That pointer is null until
  // init, so an earlier edit asks for no flush.
  gui_context_ = std::make_shared<HostGuiContext>(table_, [this] {
    if (host_params_ != nullptr && host_params_->request_flush != nullptr) {
      host_params_->request_flush(host_);
    }
  });
  gui_ = std::make_unique<ClapGui>(host_, editor_.get(), gui_context_);
  // Only the address is kept. The descriptor lives in the factory's static state, which instances
  // do not own.
  clap_.desc = descriptor.get();
  // This is the link that from() follows in each callback, so it must be set before the host gets
  // the struct.
  clap_.plugin_data = this;
  clap_.init = [](const clap_plugin_t* p) noexcept { return from(p).init(); };
  clap_.destroy = [](const clap_plugin_t* p) noexcept {
    // The struct p points to is a member of the object being deleted, so p is dangling once this
    // returns.
    guarded_void("clap destroy", [p] { delete &from(p); });
  };
  clap_.activate = [](const clap_plugin_t* p, double rate, std::uint32_t min_frames,
                      std::uint32_t max_frames) noexcept {
    return from(p).activate(rate, min_frames, max_frames);
  };
  clap_.deactivate = [](const clap_plugin_t* p) noexcept { from(p).deactivate(); };
  clap_.start_processing = [](const clap_plugin_t*) noexcept { return true; };
  clap_.stop_processing = [](const clap_plugin_t*) noexcept {};
  clap_.reset = [](const clap_plugin_t* p) noexcept { from(p).reset(); };
  clap_.process = [](const clap_plugin_t* p, const clap_process_t* process) noexcept {
    return from(p).process(process);
  };
  clap_.get_extension = [](const clap_plugin_t* p, const char* id) noexcept {
    return from(p).extension(id);
  };
  clap_.on_main_thread = [](const clap_plugin_t*) noexcept {};
}

// Host extensions are queried here and not in the constructor, because CLAP allows calls into the
// host only from init on. A host without the params extension leaves host_params_ null, and its
// users check for that.
bool ClapPlugin::init() noexcept {
  if (host_ != nullptr && host_->get_extension != nullptr) {
    host_params_ =
        static_cast<const clap_host_params_t*>(host_->get_extension(host_, CLAP_EXT_PARAMS));
  }
  return true;
}

bool ClapPlugin::activate(double sample_rate, std::uint32_t min_frames,
                          std::uint32_t max_frames) noexcept {
  return guarded("clap activate", false, [&] {
    // The negated comparison refuses NaN along with zero and negative rates; isfinite refuses
    // infinity.
    if (!(sample_rate > 0.0) || !std::isfinite(sample_rate)) return false;
    const float rate = static_cast<float>(sample_rate);
    // If the plug-in refuses the setup, the parameters are not prepared and the transport keeps
    // its old rate.
    if (!plugin_->initialize({rate, min_frames, max_frames})) return false;
    for (const ParamMapEntry& entry : table_.map()) entry.param->prepare(rate);
    transport_.sample_rate = rate;
    // Notes queued before this activation must not sound in its first block.
    events_.clear();
    return true;
  });
}

void ClapPlugin::deactivate() noexcept {
  // Only the queue is emptied; the plug-in object itself is not called.
  events_.clear();
}

// Clears both the plug-in's own state and the notes still queued, so nothing from before the reset
// is played after it.
void ClapPlugin::reset() noexcept {
  plugin_->reset();
  events_.clear();
}

clap_process_status ClapPlugin::process(const clap_process_t* process) noexcept {
  if (process == nullptr) return CLAP_PROCESS_ERROR;
  // Lives until the function returns, so it covers the event reading and the plug-in's processing
  // alike.
  const DenormalGuard denormals;
  // Cleared in each block, so a host that stops sending a transport or tempo does not leave the
  // last values standing. The sample rate from activate stays.
  transport_.tempo.reset();
  transport_.playing = false;
  if (const clap_event_transport_t* transport = process->transport) {
    // The tempo field counts only when its flag is set; the other tests keep NaN, infinity, zero
    // and negative tempos from the plug-in, which then sees no tempo.
    if ((transport->flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && std::isfinite(transport->tempo) &&
        transport->tempo > 0.0) {
      transport_.tempo = transport->tempo;
    }
    transport_.playing = (transport->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
  }
  // Runs before the plug-in's process call, so parameter events take effect from the start of the
  // block whatever their time; notes keep their time within the block.
  read_input_events(process->in_events, true);

  AudioBuffer buffer;
  buffer.frames = process->frames_count;
  // Only the first output port in 32-bit format is used. Without one the buffer still carries the
  // frame count, so the plug-in is called and its events and parameters move on.
  if (process->audio_outputs_count > 0 && process->audio_outputs != nullptr &&
      process->audio_outputs[0].data32 != nullptr) {
    buffer.channels = process->audio_outputs[0].data32;
    buffer.channel_count = process->audio_outputs[0].channel_count;
    // A set bit would tell the host that a channel holds one constant value; zero makes no such
    // claim about the new samples.
    process->audio_outputs[0].constant_mask = 0;
  }
  // Follows the event reading, so the block starts with its notes already queued. It pairs with
  // end_block after the plug-in's call.
  events_.begin_block(buffer.frames);
  ProcessContext context(events_, transport_);
  const ProcessStatus status = plugin_->process(buffer, context);
  events_.end_block();
  // Comes after processing and also runs when the plug-in reports an error, so editor changes
  // still reach the host.
  write_gestures(process->out_events);

  switch (status) {
    case ProcessStatus::error:
      return CLAP_PROCESS_ERROR;
    case ProcessStatus::normal:
      // Lets the host stop calling process once the output is quiet, whereas keep_alive asks it to
      // go on regardless.
      return CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
    case ProcessStatus::keep_alive:
      return CLAP_PROCESS_CONTINUE;
  }
  return CLAP_PROCESS_CONTINUE;
}

const void* ClapPlugin::extension(const char* id) const noexcept {
  if (id == nullptr) return nullptr;
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &k_audio_ports;
  if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &k_note_ports;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &k_params;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &k_state;
  // Everything not handled here is left to the gui, which returns null for unknown ids and when
  // there is no editor.
  return gui_->extension(id);
}

// At most one port per direction, and none when the plug-in declares zero channels for it.
std::uint32_t ClapPlugin::audio_port_count(bool is_input) const noexcept {
  const PluginInfo& info = definition_.info();
  return (is_input ? info.audio_input_channels : info.audio_output_channels) > 0 ? 1 : 0;
}

bool ClapPlugin::audio_port_info(std::uint32_t index, bool is_input,
                                 clap_audio_port_info_t* info) const noexcept {
  // The count is 0 or 1, so only index 0 of an existing port passes.
  if (info == nullptr || index >= audio_port_count(is_input)) return false;
  const PluginInfo& plugin_info = definition_.info();
  const std::uint32_t channels =
      is_input ? plugin_info.audio_input_channels : plugin_info.audio_output_channels;
  *info = {};
  info->id = 0;
  copy_text(info->name, sizeof info->name, is_input ? "Input" : "Output");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN;
  info->channel_count = channels;
  // Only one and two channels have a named type here; any other count, such as 6, gives null and
  // is described by channel_count alone.
  info->port_type = channels == 2 ? CLAP_PORT_STEREO : (channels == 1 ? CLAP_PORT_MONO : nullptr);
  // No pair is named, so the host is not offered in-place processing with a shared buffer.
  info->in_place_pair = CLAP_INVALID_ID;
  return true;
}

// An empty note input name means the plug-in takes no notes; there is no note output in either
// case.
std::uint32_t ClapPlugin::note_port_count(bool is_input) const noexcept {
  return is_input && !definition_.info().note_input_name.empty() ? 1 : 0;
}

bool ClapPlugin::note_port_info(std::uint32_t index, bool is_input,
                                clap_note_port_info_t* info) const noexcept {
  if (info == nullptr || index >= note_port_count(is_input)) return false;
  *info = {};
  info->id = 0;
  // Both dialects are accepted because read_input_events handles CLAP note events and raw MIDI
  // events.
  info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
  info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
  copy_text(info->name, sizeof info->name, definition_.info().note_input_name);
  return true;
}

bool ClapPlugin::param_info(std::uint32_t index, clap_param_info_t* info) const noexcept {
  if (info == nullptr || index >= table_.size()) return false;
  const ParamMapEntry& entry = table_.entry(index);
  const Param& param = *entry.param.get();
  *info = {};
  // The host uses this id, not the index, in later calls and events; find_param maps it back.
  info->id = table_.host_id(index);
  // Hidden wins over automatable: a hidden parameter is read-only and gets neither the automation
  // nor the modulation flag.
  if (param.is_hidden()) {
    info->flags |= CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_READONLY;
  } else if (param.is_automatable()) {
    info->flags |= CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE;
  }
  const int steps = param.step_count();
  if (steps > 0) info->flags |= CLAP_PARAM_IS_STEPPED;
  // No cookie is offered, so events are matched by parameter id alone.
  info->cookie = nullptr;
  copy_text(info->name, sizeof info->name, param.name());
  copy_text(info->module, sizeof info->module, entry.group);
  info->min_value = 0.0;
  // The maximum is the step count, not the number of values: 4 steps give 0..4, five values in
  // all.
  info->max_value = steps > 0 ? steps : 1.0;
  info->default_value = to_host_value(param, param.default_normalized_value());
  return true;
}

// Returns null for an id the table does not know, which callers must check. The pointer is
// borrowed; the table entry holds the parameter.
Param* ClapPlugin::find_param(clap_id id) const noexcept {
  const std::optional<std::size_t> index = table_.index_of(id);
  return index ? table_.entry(*index).param.get() : nullptr;
}

bool ClapPlugin::param_value(clap_id id, double* value) const noexcept {
  const Param* param = find_param(id);
  if (param == nullptr || value == nullptr) return false;
  *value = to_host_value(*param, param->normalized_value());
  return true;
}

bool ClapPlugin::param_value_to_text(clap_id id, double value, char* display,
                                     std::uint32_t size) const noexcept {
  return guarded("clap value_to_text", false, [&] {
    const Param* param = find_param(id);
    // NaN and infinity are refused before formatting. A display buffer that is too small does not
    // fail, as the text is cut to fit.
    if (param == nullptr || display == nullptr || size == 0 || !std::isfinite(value)) return false;
    copy_text(display, size,
              param->normalized_value_to_string(from_host_value(*param, value), true));
    return true;
  });
}

bool ClapPlugin::param_text_to_value(clap_id id, const char* display,
                                     double* value) const noexcept {
  return guarded("clap text_to_value", false, [&] {
    const Param* param = find_param(id);
    if (param == nullptr || display == nullptr || value == nullptr) return false;
    const std::optional<double> normalized = param->string_to_normalized_value(display);
    // On text the parameter cannot parse, the host's value is left untouched.
    if (!normalized) return false;
    *value = to_host_value(*param, *normalized);
    return true;
  });
}

// Moves parameter changes both ways outside a block. Notes are skipped because no block follows
// here to play them.
void ClapPlugin::param_flush(const clap_input_events_t* in,
                             const clap_output_events_t* out) noexcept {
  read_input_events(in, false);
  write_gestures(out);
}

bool ClapPlugin::save_state(const clap_ostream_t* stream) noexcept {
  return guarded("clap state save", false, [&] {
    if (stream == nullptr || stream->write == nullptr) return false;
    const std::string text = write_state(definition_.info().version, table_.map(), *params_);
    const char* data = text.data();
    std::size_t left = text.size();
    // The host may take less than offered: of 250 bytes it may accept 100, and the next call
    // offers the other 150. Zero counts as failure, or the loop would never end.
    while (left > 0) {
      const std::int64_t written = stream->write(stream, data, left);
      if (written <= 0) return false;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    return true;
  });
}

bool ClapPlugin::load_state(const clap_istream_t* stream) noexcept {
  return guarded("clap state load", false, [&] {
    if (stream == nullptr || stream->read == nullptr) return false;
    std::string text;
    // A read buffer only; larger states arrive over several rounds, and the whole text is gathered
    // before any of it is parsed.
    char chunk[16384];
    for (;;) {
      const std::int64_t read = stream->read(stream, chunk, sizeof chunk);
      if (read < 0) {
        log(LogLevel::warn, k_log_target, "state refused: the host's stream failed");
        return false;
      }
      // Zero marks the end of the stream, while a negative count is a failure and discards what
      // was read.
      if (read == 0) break;
      text.append(chunk, static_cast<std::size_t>(read));
      // Checked after each append, so the text can pass the limit by at most one chunk before it
      // is refused.
      if (text.size() > k_max_state_bytes) {
        log(LogLevel::warn, k_log_target, "state refused: larger than 64 MiB");
        return false;
      }
    }
    const Result<StateLoadReport> result = read_state(text, table_.map(), *params_);
    if (!result) {
      log(LogLevel::warn, k_log_target, "state refused: " + result.error());
      return false;
    }
    // The values changed without host events, so the host is told to read them again. This happens
    // only after a successful load.
    if (host_params_ != nullptr && host_params_->rescan != nullptr) {
      host_params_->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
    }
    return true;
  });
}

void ClapPlugin::read_input_events(const clap_input_events_t* in, bool with_notes) noexcept {
  if (in == nullptr || in->size == nullptr || in->get == nullptr) return;
  const std::uint32_t count = in->size(in);
  for (std::uint32_t i = 0; i < count; ++i) {
    const clap_event_header_t* header = in->get(in, i);
    // Event types are numbered per space, so the same number in another space may mean something
    // else; such events are skipped.
    if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
    switch (header->type) {
      case CLAP_EVENT_PARAM_VALUE:
        if (const auto* event = event_as<clap_event_param_value_t>(header)) {
          if (Param* param = find_param(event->param_id)) {
            param->set_normalized_value(from_host_value(*param, event->value));
          }
        }
        break;
      case CLAP_EVENT_PARAM_MOD:
        if (const auto* event = event_as<clap_event_param_mod_t>(header)) {
          if (Param* param = find_param(event->param_id)) {
            // Modulation is set as an offset beside the base value, so the normalized value from
            // CLAP_EVENT_PARAM_VALUE is not overwritten here.
            param->set_modulation_offset(from_host_value(*param, event->amount));
          }
        }
        break;
      case CLAP_EVENT_NOTE_ON:
      case CLAP_EVENT_NOTE_OFF:
      case CLAP_EVENT_NOTE_CHOKE:
        if (const auto* event = event_as<clap_event_note_t>(header);
            event != nullptr && with_notes) {
          NoteEvent note;
          note.timing = header->time;
          note.kind = header->type == CLAP_EVENT_NOTE_ON    ? NoteEvent::Kind::note_on
                      : header->type == CLAP_EVENT_NOTE_OFF ? NoteEvent::Kind::note_off
                                                            : NoteEvent::Kind::choke;
          // CLAP uses -1 for any channel; the clamp turns it into 0 before the cast, which would
          // otherwise make it 255.
          note.channel = static_cast<std::uint8_t>(std::clamp<int>(event->channel, 0, 15));
          note.note = note_or_none(event->key);
          note.note_id = event->note_id;
          note.velocity = static_cast<float>(std::clamp(event->velocity, 0.0, 1.0));
          // std::clamp already limits infinity but lets NaN through, as its comparisons are false;
          // this line turns NaN into 0.
          if (!std::isfinite(note.velocity)) note.velocity = 0.0f;
          events_.try_push(note);
        }
        break;
      case CLAP_EVENT_MIDI:
        if (const auto* event = event_as<clap_event_midi_t>(header);
            event != nullptr && with_notes) {
          // Messages that decode to no note event are dropped. Decoded ones join the same queue as
          // CLAP notes, with the same header time.
          if (const std::optional<NoteEvent> note = decode_midi(event->data, header->time)) {
            events_.try_push(*note);
          }
        }
        break;
      default:
        break;
    }
  }
}

void ClapPlugin::write_gestures(const clap_output_events_t* out) noexcept {
  // The loop empties the gesture queue even when the host gives no output list; those gestures are
  // dropped and not kept for a later call.
  while (const std::optional<ParamGesture> gesture = gui_context_->next_gesture()) {
    if (out == nullptr || out->try_push == nullptr) continue;
    if (gesture->kind == ParamGesture::Kind::set) {
      const std::optional<std::size_t> index = table_.index_of(gesture->host_id);
      if (!index) continue;
      clap_event_param_value_t event{};
      // Time 0 puts the event at the start of the block; gestures carry no position of their own
      // here.
      event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
      event.param_id = gesture->host_id;
      // The four -1 values are CLAP wildcards: the change applies to the parameter as a whole and
      // not to a single note, port, channel or key.
      event.note_id = -1;
      event.port_index = -1;
      event.channel = -1;
      event.key = -1;
      // Gestures carry normalized values, so a stepped parameter is converted as in param_value:
      // with 4 steps, 0.5 is sent as 2.
      event.value = to_host_value(*table_.entry(*index).param.get(), gesture->normalized);
      out->try_push(out, &event.header);
    } else {
      clap_event_param_gesture_t event{};
      // Begin and end mark the span of one user edit and carry only the parameter id, so no table
      // lookup is needed.
      const std::uint16_t type = gesture->kind == ParamGesture::Kind::begin
                                     ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                     : CLAP_EVENT_PARAM_GESTURE_END;
      event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
      event.param_id = gesture->host_id;
      out->try_push(out, &event.header);
    }
  }
}

}  // namespace plugkit
