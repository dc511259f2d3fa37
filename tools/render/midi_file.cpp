#include "midi_file.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace render {
namespace {

constexpr std::size_t k_chunk_header = 8;
constexpr std::size_t k_header_fields = 6;  // format, track count, division: 16 bits each
constexpr std::uint8_t k_end_of_track = 0x2F;
constexpr std::uint8_t k_tempo = 0x51;
constexpr double k_default_quarter_seconds = 0.5;  // 120 BPM until a tempo change

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
  return value;
}

bool has_type(std::span<const std::uint8_t> bytes, std::size_t at, const char (&type)[5]) {
  return std::equal(type, type + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string count_of(std::size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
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

// A channel message or a tempo change of one track, at its tick.
struct TrackEvent {
  std::uint64_t tick = 0;
  std::uint32_t tempo = 0;  // microseconds per quarter note; 0 for a channel message
  std::uint8_t bytes[3] = {0, 0, 0};
};

// Appends the channel messages and tempo changes of one track chunk's data to `out` and gives
// the tick of its end-of-track event, or gives what is wrong with the track.
std::variant<std::uint64_t, std::string> read_track(std::span<const std::uint8_t> track,
                                                    std::vector<TrackEvent>& out) {
  std::size_t at = 0;
  std::uint64_t tick = 0;
  std::uint8_t running = 0;  // the last channel status, 0 when there is none
  while (at < track.size()) {
    const std::optional<std::uint32_t> delta = read_quantity(track, at);
    if (!delta) return "a delta time runs past the track or is too long";
    tick += *delta;
    if (at >= track.size()) return "the track ends after a delta time";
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
      TrackEvent& event = out.emplace_back();
      event.tick = tick;
      event.bytes[0] = status;
      for (std::size_t i = 0; i < data; ++i) {
        if (track[at + i] >= 0x80) return "a channel message with a status byte for data";
        event.bytes[1 + i] = track[at + i];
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
    } else if (status != 0xF0 && status != 0xF7) {
      return "a system message, which a file cannot hold";
    }
    const std::optional<std::uint32_t> length = read_quantity(track, at);
    if (!length || *length > track.size() - at) return "a meta or SysEx event runs past the track";
    if (status == 0xFF && meta == k_tempo) {
      if (*length != 3) return "a tempo event of " + count_of(*length, "byte") + ", not 3";
      const std::uint32_t tempo = big_endian(track, at, 3);
      if (tempo == 0) return "a tempo of zero microseconds per quarter note";
      out.push_back({tick, tempo});
    }
    at += *length;
    if (status == 0xFF && meta == k_end_of_track) {
      if (at != track.size()) return "events after the end of the track";
      return tick;
    }
  }
  return "the track has no end event";
}

// How ticks become seconds: through the tempo changes when the file counts ticks per quarter
// note, at a fixed rate when it counts them per SMPTE frame.
struct TimeBase {
  double ticks_per_quarter = 0.0;  // 0 for SMPTE time
  double seconds_per_tick = 0.0;   // SMPTE time only
};

std::variant<TimeBase, std::string> time_base(std::uint32_t division) {
  if ((division & 0x8000) == 0) {
    if (division == 0) return std::string("a division of zero ticks per quarter note");
    return TimeBase{static_cast<double>(division), 0.0};
  }
  // The upper byte is minus the frames per second (29 stands for 30 drop-frame: 29.97), the
  // lower one the ticks per frame.
  const int frames = 256 - static_cast<int>(division >> 8);
  const std::uint32_t ticks_per_frame = division & 0xFF;
  double frames_per_second = frames;
  if (frames == 29) {
    frames_per_second = 30000.0 / 1001.0;
  } else if (frames != 24 && frames != 25 && frames != 30) {
    return "an SMPTE time of " + std::to_string(frames) + " frames per second";
  }
  if (ticks_per_frame == 0) return std::string("an SMPTE time of zero ticks per frame");
  return TimeBase{0.0, 1.0 / (frames_per_second * ticks_per_frame)};
}

// The tracks' events merged in tick order (each track's order kept, earlier tracks first at
// the same tick) and given their times, and the time of `end_tick`, which no event passes.
MidiFileContent timed(std::vector<TrackEvent> events, std::uint64_t end_tick,
                      const TimeBase& base) {
  std::stable_sort(events.begin(), events.end(),
                   [](const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });
  const bool per_quarter = base.ticks_per_quarter > 0.0;
  // Seconds and ticks at the last tempo change, and the seconds of a tick from there.
  double from_seconds = 0.0;
  std::uint64_t from_tick = 0;
  double tick_seconds =
      per_quarter ? k_default_quarter_seconds / base.ticks_per_quarter : base.seconds_per_tick;
  MidiFileContent content;
  content.events.reserve(events.size());
  for (const TrackEvent& event : events) {
    const double seconds =
        from_seconds + static_cast<double>(event.tick - from_tick) * tick_seconds;
    if (event.tempo == 0) {
      content.events.push_back({seconds, {event.bytes[0], event.bytes[1], event.bytes[2]}});
      continue;
    }
    content.tempos.push_back({seconds, 60e6 / event.tempo});
    if (per_quarter) {
      from_seconds = seconds;
      from_tick = event.tick;
      tick_seconds = event.tempo * 1e-6 / base.ticks_per_quarter;
    }
  }
  content.end_seconds = from_seconds + static_cast<double>(end_tick - from_tick) * tick_seconds;
  return content;
}

}  // namespace

std::variant<MidiFileContent, std::string> read_midi_file_content(
    std::span<const std::uint8_t> bytes) {
  const bool has_header =
      bytes.size() >= k_chunk_header + k_header_fields && has_type(bytes, 0, "MThd");
  const std::uint32_t header_length = has_header ? big_endian(bytes, 4, 4) : 0;
  if (header_length < k_header_fields) return std::string("no MIDI file header");
  if (header_length > bytes.size() - k_chunk_header) {
    return std::string("a chunk runs past the end");
  }
  const std::uint32_t format = big_endian(bytes, 8, 2);
  const std::uint32_t tracks = big_endian(bytes, 10, 2);
  // A format 2 file holds sequences to be played one at a time, which a render cannot choose.
  if (format == 2) return std::string("a format 2 file of independent sequences");
  if (format > 2) return "an unknown MIDI file format, " + std::to_string(format);
  if (tracks == 0) return std::string("the header names no tracks");
  if (format == 0 && tracks != 1) {
    return "the header names " + count_of(tracks, "track") + " for a format 0 file, which has one";
  }
  const std::variant<TimeBase, std::string> base = time_base(big_endian(bytes, 12, 2));
  if (const std::string* error = std::get_if<std::string>(&base)) return *error;

  std::vector<TrackEvent> events;
  std::uint64_t end_tick = 0;  // the latest end of any track
  std::size_t found = 0;
  for (std::size_t at = k_chunk_header + header_length; at < bytes.size();) {
    if (bytes.size() - at < k_chunk_header) return std::string("a chunk header runs past the end");
    const std::uint32_t length = big_endian(bytes, at + 4, 4);
    if (length > bytes.size() - at - k_chunk_header) {
      return std::string("a chunk runs past the end");
    }
    if (has_type(bytes, at, "MTrk")) {
      ++found;
      const std::variant<std::uint64_t, std::string> track_end =
          read_track(bytes.subspan(at + k_chunk_header, length), events);
      if (const std::string* fault = std::get_if<std::string>(&track_end)) {
        return "track " + std::to_string(found) + ": " + *fault;
      }
      end_tick = std::max(end_tick, std::get<std::uint64_t>(track_end));
    }
    at += k_chunk_header + length;
  }
  if (found != tracks) {
    return "the header names " + count_of(tracks, "track") + " but the file holds " +
           std::to_string(found);
  }
  return timed(std::move(events), end_tick, std::get<TimeBase>(base));
}

}  // namespace render
