#include "midi_file_check.hpp"

#include <algorithm>
#include <cstddef>

namespace render {
namespace {

constexpr std::size_t k_chunk_header = 8;
constexpr std::uint8_t k_end_of_track = 0x2F;

std::uint32_t big_endian_32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

bool has_type(std::span<const std::uint8_t> bytes, std::size_t at, const char (&type)[5]) {
  return std::equal(type, type + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// A variable-length quantity at `at` within `track` (at most four bytes); moves `at` past it.
std::optional<std::uint32_t> read_quantity(std::span<const std::uint8_t> track, std::size_t& at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= track.size()) return std::nullopt;
    const std::uint8_t byte = track[at++];
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

// Data bytes of a channel message by its status's upper nibble.
std::size_t channel_data_bytes(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::optional<std::string> track_fault(std::span<const std::uint8_t> track) {
  std::size_t at = 0;
  std::uint8_t running = 0;  // the last channel status, 0 when there is none
  while (at < track.size()) {
    if (!read_quantity(track, at)) return "a delta time runs past the track or is too long";
    if (at >= track.size()) return "a track ends after a delta time";
    std::uint8_t status = track[at];
    if (status < 0x80) {
      if (running == 0) return "running status without a channel message before it";
      status = running;
    } else {
      ++at;
    }
    if (status < 0xF0) {
      running = status;
      const std::size_t data = channel_data_bytes(status);
      if (track.size() - at < data) return "a channel message runs past the track";
      for (std::size_t i = 0; i < data; ++i) {
        if (track[at + i] >= 0x80) return "a channel message with a status byte for data";
      }
      at += data;
      continue;
    }
    running = 0;
    std::uint8_t meta = 0;
    if (status == 0xFF) {
      if (at >= track.size()) return "a meta event runs past the track";
      meta = track[at++];
      if (meta >= 0x80) return "a meta event type above 127";
    } else if (status != 0xF0) {
      return "a system message or SysEx escape in a track";
    }
    const std::optional<std::uint32_t> length = read_quantity(track, at);
    if (!length || *length > track.size() - at) return "a meta or SysEx event runs past the track";
    at += *length;
    if (status == 0xFF && meta == k_end_of_track) {
      return at == track.size() ? std::nullopt
                                : std::optional<std::string>("events after the end of a track");
    }
  }
  return "a track without its end event";
}

}  // namespace

std::optional<std::string> midi_file_fault(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < k_chunk_header + 6 || !has_type(bytes, 0, "MThd") ||
      big_endian_32(bytes, 4) < 6) {
    return "no MIDI file header";
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < k_chunk_header) return "a chunk header runs past the end";
    const std::uint32_t length = big_endian_32(bytes, at + 4);
    if (length > bytes.size() - at - k_chunk_header) return "a chunk runs past the end";
    if (has_type(bytes, at, "MTrk")) {
      if (std::optional<std::string> fault =
              track_fault(bytes.subspan(at + k_chunk_header, length))) {
        return fault;
      }
    }
    at += k_chunk_header + length;
  }
  return std::nullopt;
}

}  // namespace render
