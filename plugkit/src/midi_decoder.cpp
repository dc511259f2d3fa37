/*
 * Splits the status byte into message type (high four bits) and channel (low four bits), then
 * scales the 7-bit data bytes to 0..1. Masking the data bytes keeps a stray top bit from pushing a
 * value past 1.
 */
#include "midi_decoder.hpp"

namespace plugkit {

std::optional<NoteEvent> decode_midi(const std::uint8_t (&data)[3], std::uint32_t timing) noexcept {
  NoteEvent event;
  event.timing = timing;
  event.channel = static_cast<std::uint8_t>(data[0] & 0x0F);
  const std::uint8_t first = data[1] & 0x7F;
  const std::uint8_t second = data[2] & 0x7F;
  switch (data[0] & 0xF0) {
    case 0x80:
    case 0x90:
      event.kind = (data[0] & 0xF0) == 0x90 && second > 0 ? NoteEvent::Kind::note_on
                                                          : NoteEvent::Kind::note_off;
      event.note = first;
      event.velocity = static_cast<float>(second) / 127.0f;
      return event;
    case 0xB0:
      event.kind = NoteEvent::Kind::midi_cc;
      event.cc = first;
      event.value = static_cast<float>(second) / 127.0f;
      return event;
    case 0xD0:
      event.kind = NoteEvent::Kind::channel_pressure;
      // Channel pressure carries its value in the first data byte; the second is ignored.
      event.value = static_cast<float>(first) / 127.0f;
      return event;
    case 0xE0:
      event.kind = NoteEvent::Kind::pitch_bend;
      // The second byte holds the upper seven bits: first 0 and second 64 give 8192 / 16383, just
      // above 0.5.
      event.value = static_cast<float>((second << 7) | first) / 16383.0f;
      return event;
    default:
      return std::nullopt;
  }
}

}  // namespace plugkit
