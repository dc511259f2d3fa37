/*
 * Feeds raw three-byte MIDI messages to decode_midi and compares the fields of the event it
 * returns, with a second table of messages that must give no event. The low four bits of the first
 * byte are the channel, seven-bit data is divided by 127 and bend by 16383. Fields that a kind
 * does not use are expected to be -1 for the note and 0 for the others.
 */
#include "midi_decoder.hpp"

#include <gtest/gtest.h>

namespace {

using plugkit::NoteEvent;

TEST(MidiDecoder, DecodesChannelMessages) {
  struct Case {
    const char* label;
    std::uint8_t data[3];
    NoteEvent::Kind kind;
    std::uint8_t channel;
    std::int16_t note;
    std::uint8_t cc;
    float velocity;
    float value;
  };
  // Bend joins its data bytes with the low seven bits first: 0x00, 0x40 gives 64 * 128 = 8192,
  // just above one half of 16383.
  const Case cases[] = {
      {"note on", {0x92, 60, 127}, NoteEvent::Kind::note_on, 2, 60, 0, 1.0f, 0.0f},
      {"note on at velocity 0", {0x90, 61, 0}, NoteEvent::Kind::note_off, 0, 61, 0, 0.0f, 0.0f},
      {"note off", {0x8F, 62, 64}, NoteEvent::Kind::note_off, 15, 62, 0, 64.0f / 127.0f, 0.0f},
      {"mod wheel", {0xB0, 1, 127}, NoteEvent::Kind::midi_cc, 0, -1, 1, 0.0f, 1.0f},
      {"all notes off", {0xB3, 123, 0}, NoteEvent::Kind::midi_cc, 3, -1, 123, 0.0f, 0.0f},
      {"pressure", {0xD0, 127, 0}, NoteEvent::Kind::channel_pressure, 0, -1, 0, 0.0f, 1.0f},
      {"bend centre",
       {0xE0, 0x00, 0x40},
       NoteEvent::Kind::pitch_bend,
       0,
       -1,
       0,
       0.0f,
       8192.0f / 16383.0f},
      {"bend top", {0xE1, 0x7F, 0x7F}, NoteEvent::Kind::pitch_bend, 1, -1, 0, 0.0f, 1.0f},
      {"bend bottom", {0xE0, 0x00, 0x00}, NoteEvent::Kind::pitch_bend, 0, -1, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<NoteEvent> event = plugkit::decode_midi(c.data, 17);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->timing, 17U);
    EXPECT_EQ(event->kind, c.kind);
    EXPECT_EQ(event->channel, c.channel);
    EXPECT_EQ(event->note, c.note);
    EXPECT_EQ(event->cc, c.cc);
    EXPECT_FLOAT_EQ(event->velocity, c.velocity);
    EXPECT_FLOAT_EQ(event->value, c.value);
  }
}

TEST(MidiDecoder, IgnoresOtherMessages) {
  // The last entry begins with a byte below 0x80, which is data and cannot start a message.
  const std::uint8_t ignored[][3] = {{0xA0, 60, 10}, {0xC0, 5, 0}, {0xF8, 0, 0}, {0x40, 1, 2}};
  for (const auto& data : ignored) {
    SCOPED_TRACE(static_cast<int>(data[0]));
    EXPECT_FALSE(plugkit::decode_midi(data, 0).has_value());
  }
}

}  // namespace
