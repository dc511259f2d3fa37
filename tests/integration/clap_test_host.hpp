// A minimal CLAP host for tests: host record with the params extension, event lists, streams.
// Test thread only; event lists and streams do not allocate once reserved.
#pragma once

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace integration {

class ClapTestHost {
 public:
  ClapTestHost();
  const clap_host_t* host() const noexcept { return &host_; }

  int rescans = 0;
  int flush_requests = 0;

 private:
  clap_host_t host_{};
  clap_host_params_t params_{};
};

// An input or output event list with room reserved up front.
class ClapEventList {
 public:
  explicit ClapEventList(std::size_t capacity = 256);

  template <typename Event>
  void push(const Event& event) {
    static_assert(sizeof(Event) <= sizeof(Slot));
    Slot slot{};
    std::memcpy(slot.bytes, &event, sizeof event);
    slots_.push_back(slot);
  }
  void clear() noexcept { slots_.clear(); }
  std::size_t size() const noexcept { return slots_.size(); }
  const clap_event_header_t* at(std::size_t index) const noexcept;

  const clap_input_events_t* input() const noexcept { return &input_; }
  const clap_output_events_t* output() const noexcept { return &output_; }

 private:
  struct Slot {
    alignas(8) unsigned char bytes[128];
  };
  std::vector<Slot> slots_;
  std::size_t capacity_ = 0;
  clap_input_events_t input_{};
  clap_output_events_t output_{};
};

clap_event_note_t clap_note(std::uint16_t type, std::uint32_t time, std::int16_t key,
                            double velocity);
clap_event_midi_t clap_midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1,
                            std::uint8_t data2);
clap_event_param_value_t clap_param_value(std::uint32_t time, clap_id id, double value);
clap_event_param_mod_t clap_param_mod(std::uint32_t time, clap_id id, double amount);

// A stream over a text: writes append, reads hand out at most `chunk` bytes at a time.
class MemoryStream {
 public:
  explicit MemoryStream(std::string text = {}, std::size_t chunk = 1 << 20);
  const clap_istream_t* input() noexcept { return &in_; }
  const clap_ostream_t* output() noexcept { return &out_; }
  const std::string& text() const noexcept { return text_; }
  // Makes every further read fail.
  void fail_reads() noexcept { fail_ = true; }

 private:
  std::string text_;
  std::size_t position_ = 0;
  std::size_t chunk_ = 0;
  bool fail_ = false;
  clap_istream_t in_{};
  clap_ostream_t out_{};
};

}  // namespace integration
