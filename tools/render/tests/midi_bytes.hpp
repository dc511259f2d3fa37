#pragma once
// Standard MIDI File bytes written out for tests: a header chunk and track chunks built from
// their events, so a test can also make the header lie about what follows.

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// `value` as a variable-length quantity: seven bits a byte, most significant first, the top bit
// set on every byte but the last. Delta times are written so.
inline Bytes variable_length(std::uint32_t value) {
  Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0)
    out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

// A track chunk of `events` (delta times included) and the end-of-track event `end_delta` ticks
// after them.
inline Bytes track(Bytes events, std::uint32_t end_delta = 0) {
  const Bytes end = variable_length(end_delta);
  // Room made first: GCC 12 takes an insert that grows a vector of known size for an overflow.
  events.reserve(events.size() + end.size() + 3);
  events.insert(events.end(), end.begin(), end.end());
  events.insert(events.end(), {0xFF, 0x2F, 0x00});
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

// Writes `bytes` to `path`, replacing what was there.
inline void save(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace midi_bytes
