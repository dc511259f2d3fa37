// What the plug-in's process call gets besides its audio: events, transport, and its status type.
// Audio thread only.
#pragma once

#include "plugkit/event_queue.hpp"
#include "plugkit/transport.hpp"

namespace plugkit {

enum class ProcessStatus {
  // Something went wrong; the host may stop the instance.
  error,
  // Output may be silent from here on when the input is.
  normal,
  // Keep calling: the plug-in does no silence or tail detection of its own.
  keep_alive,
};

struct BufferConfig {
  float sample_rate = 44100.0f;
  std::uint32_t min_frames = 0;
  std::uint32_t max_frames = 0;
};

class ProcessContext {
 public:
  ProcessContext(EventQueue& events, const Transport& transport) noexcept
      : events_(events), transport_(transport) {}

  const Transport& transport() const noexcept { return transport_; }
  EventQueue& events() noexcept { return events_; }
  // The next event due at or before `sample`, taken from the queue; null when none is due.
  const NoteEvent* next_event_at(std::uint32_t sample) noexcept {
    return events_.next_event_at(sample);
  }

 private:
  EventQueue& events_;
  const Transport& transport_;
};

}  // namespace plugkit
