// libFuzzer target: Standard MIDI File bytes read into a score as quarvent-render reads its
// input file. A file read without error gives a score in time order whose tempos are usable,
// and which lasts at least to its last event and tempo change.

#include "fuzz_fault.hpp"
#include "score.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <variant>

namespace {

constexpr const char* k_target = "midi_file";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = render::read_midi_bytes({data, size}, 48000.0);
  const render::Score* score = std::get_if<render::Score>(&result);
  if (score == nullptr) {
    if (std::get<std::string>(result).empty()) fuzz::fault(k_target, "an error without a message");
    return 0;
  }
  std::uint64_t last = 0;
  for (const render::TimedEvent& event : score->events) {
    if (event.sample < last) fuzz::fault(k_target, "events out of time order");
    // What the host sends the plug-in: channel messages with 7-bit data only.
    if (event.midi[0] < 0x80 || event.midi[0] >= 0xF0)
      fuzz::fault(k_target, "not a channel message");
    if (event.midi[1] >= 0x80 || event.midi[2] >= 0x80)
      fuzz::fault(k_target, "a data byte >= 0x80");
    last = event.sample;
  }
  if (score->length < last) fuzz::fault(k_target, "a length before the last event's time");
  std::uint64_t previous = 0;
  for (const render::TempoChange& change : score->tempo_map) {
    if (!(std::isfinite(change.bpm) && change.bpm > 0.0)) {
      fuzz::fault(k_target, "an unusable tempo");
    }
    if (change.sample < previous) fuzz::fault(k_target, "tempo changes out of time order");
    if (change.sample > score->length) fuzz::fault(k_target, "a tempo change after the end");
    previous = change.sample;
  }
  return 0;
}
