#pragma once
// Standard MIDI File bytes written out for tests: a header chunk and track chunks built from
// their events, so a test can also make the header lie about what follows.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace midi_bytes {

using Bytes = std::vector<std::uint8_t>;

// A chunk of type `type` holding `data`.
inline Bytes chunk(const char (&type)[5], const Bytes& data) {
  Bytes out(type, type + 4);
  const auto size = static_cast<std::uint32_t>(data.size());
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(size >> shift));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A track chunk of `events` (delta times included) and the end-of-track event after them.
inline Bytes track(Bytes events) {
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  return chunk("MTrk", events);
}

// A file whose header gives `format`, `named_tracks` and `division` (ticks per quarter note, or
// 0x8000 and up for SMPTE time), followed by `chunks` as they are.
inline Bytes file(std::uint16_t format, std::uint16_t named_tracks, std::uint16_t division,
                  std::initializer_list<Bytes> chunks) {
  Bytes out =
      chunk("MThd",
            {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
             static_cast<std::uint8_t>(named_tracks >> 8), static_cast<std::uint8_t>(named_tracks),
             static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

}  // namespace midi_bytes
