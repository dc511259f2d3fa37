/*
 * Supplies the host's side of CLAP in memory: a host that counts requests, event lists, event
 * builders and byte streams. CLAP calls back through plain C function pointers, so each
 * constructor fills a table with lambdas that capture nothing and find their object again through
 * host_data or ctx. Those pointers hold the object's address, so it has to stay in place for as
 * long as a plug-in may use the table. One event list serves both directions, with the same
 * storage behind its input and output tables.
 */
#include "clap_test_host.hpp"

#include <algorithm>

namespace integration {

ClapTestHost::ClapTestHost() {
  params_.rescan = [](const clap_host_t* h, clap_param_rescan_flags) {
    ++static_cast<ClapTestHost*>(h->host_data)->rescans;
  };
  params_.clear = [](const clap_host_t*, clap_id, clap_param_clear_flags) {};
  params_.request_flush = [](const clap_host_t* h) {
    ++static_cast<ClapTestHost*>(h->host_data)->flush_requests;
  };
  host_.clap_version = CLAP_VERSION;
  host_.host_data = this;
  host_.name = "Quarvent test host";
  host_.vendor = "Morvantis";
  host_.url = "";
  host_.version = "1";
  // Only the parameter extension is offered. Any other request gets null, which is how CLAP says
  // that a host lacks an extension.
  host_.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) {
      return &static_cast<ClapTestHost*>(h->host_data)->params_;
    }
    return nullptr;
  };
  // CLAP lets a plug-in call these without a null check, so they must exist even though they do
  // nothing.
  host_.request_restart = [](const clap_host_t*) {};
  host_.request_process = [](const clap_host_t*) {};
  host_.request_callback = [](const clap_host_t*) {};
}

ClapEventList::ClapEventList(std::size_t capacity) : capacity_(capacity) {
  // Reserving the full capacity now means that later pushes within it do not allocate, which
  // matters when process() is measured for allocations.
  slots_.reserve(capacity);
  input_.ctx = this;
  input_.size = [](const clap_input_events_t* list) {
    return static_cast<std::uint32_t>(static_cast<const ClapEventList*>(list->ctx)->size());
  };
  input_.get = [](const clap_input_events_t* list, std::uint32_t index) {
    return static_cast<const ClapEventList*>(list->ctx)->at(index);
  };
  output_.ctx = this;
  output_.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
    auto* self = static_cast<ClapEventList*>(list->ctx);
    // A full list or an event larger than a slot is refused. The first keeps the vector within its
    // reservation, the second keeps memcpy inside the slot.
    if (self->slots_.size() == self->capacity_ || event->size > sizeof(Slot)) return false;
    Slot slot{};
    std::memcpy(slot.bytes, event, event->size);
    self->slots_.push_back(slot);
    return true;
  };
}

const clap_event_header_t* ClapEventList::at(std::size_t index) const noexcept {
  // An index past the end gives null. Otherwise the pointer leads into slots_ and is good only
  // while the list lives and its storage stays put.
  if (index >= slots_.size()) return nullptr;
  return reinterpret_cast<const clap_event_header_t*>(slots_[index].bytes);
}

clap_event_note_t clap_note(std::uint16_t type, std::uint32_t time, std::int16_t key,
                            double velocity) {
  clap_event_note_t event{};
  event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
  // A note id of -1 means unspecified, so a later note-off is matched by port, channel and key.
  event.note_id = -1;
  event.port_index = 0;
  event.channel = 0;
  event.key = key;
  event.velocity = velocity;
  return event;
}

clap_event_midi_t clap_midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1,
                            std::uint8_t data2) {
  clap_event_midi_t event{};
  event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
  event.port_index = 0;
  event.data[0] = status;
  event.data[1] = data1;
  event.data[2] = data2;
  return event;
}

clap_event_param_value_t clap_param_value(std::uint32_t time, clap_id id, double value) {
  clap_event_param_value_t event{};
  event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  event.param_id = id;
  // With -1 in all four fields the event addresses the parameter as a whole and not a single
  // voice.
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = value;
  return event;
}

clap_event_param_mod_t clap_param_mod(std::uint32_t time, clap_id id, double amount) {
  clap_event_param_mod_t event{};
  event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0};
  event.param_id = id;
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  // The amount is an offset on top of the parameter's value, not a replacement for it.
  event.amount = amount;
  return event;
}

MemoryStream::MemoryStream(std::string text, std::size_t chunk)
    : text_(std::move(text)), chunk_(chunk) {
  in_.ctx = this;
  in_.read = [](const clap_istream_t* stream, void* buffer, std::uint64_t size) -> std::int64_t {
    auto* self = static_cast<MemoryStream*>(stream->ctx);
    if (self->fail_) return -1;
    // A read gives the smallest of the request, the chunk size and what is left. With a chunk of
    // 7, a text of 20 bytes arrives as 7, 7, 6 and then 0, which marks the end.
    const std::size_t n = std::min<std::size_t>(
        {static_cast<std::size_t>(size), self->chunk_, self->text_.size() - self->position_});
    std::memcpy(buffer, self->text_.data() + self->position_, n);
    self->position_ += n;
    return static_cast<std::int64_t>(n);
  };
  out_.ctx = this;
  out_.write = [](const clap_ostream_t* stream, const void* buffer,
                  std::uint64_t size) -> std::int64_t {
    auto* self = static_cast<MemoryStream*>(stream->ctx);
    // A write may take fewer bytes than offered, so the caller has to go on with the rest.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), self->chunk_);
    self->text_.append(static_cast<const char*>(buffer), n);
    return static_cast<std::int64_t>(n);
  };
}

}  // namespace integration
