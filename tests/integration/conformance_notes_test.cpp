// Host conformance, notes and MIDI: thousands of blocks of random notes, chokes and MIDI byte
// streams (running status, SysEx, unknown status bytes, short messages) keep the output sound,
// and whatever way the host ends the notes, nothing is left sounding a second later.

#include "conformance_fixture.hpp"
#include "random_host_input.hpp"

#include <gtest/gtest.h>

namespace integration {
namespace {

constexpr double k_notes_rate = 48000.0;
constexpr std::uint64_t k_second = 48000;
constexpr std::uint64_t k_window = 4800;

// Pedal up, expression and volume full, on every channel: nothing holds or hides the notes.
std::vector<TimedEvent> controllers_neutral(std::uint64_t at) {
  std::vector<TimedEvent> events;
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    events.push_back({at, midi(0, static_cast<std::uint8_t>(0xB0 | channel), 64, 0)});
    events.push_back({at, midi(0, static_cast<std::uint8_t>(0xB0 | channel), 11, 127)});
  }
  return events;
}

std::vector<TimedEvent> all_notes_off(std::uint64_t at) {
  std::vector<TimedEvent> events;
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    events.push_back({at, midi(0, static_cast<std::uint8_t>(0xB0 | channel), 123, 0)});
  }
  return events;
}

// Plays `script` (a chord from `play_at`), ends it with `release` at `release_at`, and checks
// the window a second after the release against the window before it.
void expect_released(PluginDriver& driver, std::vector<TimedEvent> script,
                     const std::vector<TimedEvent>& release, std::uint64_t release_at) {
  script.insert(script.end(), release.begin(), release.end());
  std::stable_sort(script.begin(), script.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.at < b.at; });
  const std::uint64_t tail_at = release_at + k_second;
  const Rendering out = render(driver, tail_at + k_window, script, 256);
  EXPECT_TRUE(silent_tail(out.energy(release_at - k_window, release_at), k_window,
                          out.energy(tail_at, tail_at + k_window), k_window));
}

using ConformanceNotes = ConformanceTest;

TEST_P(ConformanceNotes, RandomNotesAndMidiForThousandsOfBlocksThenAllNotesOff) {
  const auto driver = make_running(k_notes_rate, 64);
  RandomHostInput random(23);
  for (int block = 0; block < 3000; ++block) {
    const std::uint32_t frames = random.uniform(1, 64);
    const std::vector<HostEvent> events = random.notes_and_midi(frames);
    ASSERT_TRUE(sound_block(*driver, driver->process(frames, events, nullptr))) << block;
  }
  switch_effects_off(*driver);
  std::vector<TimedEvent> script = controllers_neutral(0);
  const std::vector<TimedEvent> chord = chord_at(1);
  script.insert(script.end(), chord.begin(), chord.end());
  expect_released(*driver, script, all_notes_off(k_second / 2), k_second / 2);
}

TEST_P(ConformanceNotes, EveryWayOfEndingNotesLeavesNothingSounding) {
  // Note-offs with no note-on come first: they must change nothing.
  std::vector<TimedEvent> stray;
  for (std::int16_t key = 0; key < 128; key += 5) stray.push_back({0, note_off(0, key)});
  stray.push_back({0, midi(0, 0x80, 61, 64)});
  struct Case {
    const char* label;
    bool clap_only;
    std::vector<HostEvent> release;
  };
  const auto every_key = [](HostEvent (*make_off)(std::int16_t)) {
    std::vector<HostEvent> offs;
    for (const std::int16_t key : {48, 60, 64, 67}) offs.push_back(make_off(key));
    return offs;
  };
  HostEvent wildcard_off = note_off(0, -1, -1);
  HostEvent wildcard_choke = wildcard_off;
  wildcard_choke.kind = HostEvent::Kind::note_choke;
  const Case cases[] = {
      {"note-offs, no note id", false,
       every_key([](std::int16_t key) { return note_off(0, key); })},
      {"note-ons at velocity 0", false,
       every_key([](std::int16_t key) { return note_on(0, key, 0.0); })},
      {"MIDI note-offs", false, every_key([](std::int16_t key) {
         return midi(0, 0x80, static_cast<std::uint8_t>(key), 0);
       })},
      {"MIDI note-ons at velocity 0", false, every_key([](std::int16_t key) {
         return midi(0, 0x90, static_cast<std::uint8_t>(key), 0);
       })},
      {"all notes off", false, {midi(0, 0xB0, 123, 0)}},
      {"all sound off", false, {midi(0, 0xB0, 120, 0)}},
      {"note-off for any key and channel", true, {wildcard_off}},
      {"choke of any key and channel", true, {wildcard_choke}},
  };
  for (const Case& c : cases) {
    if (c.clap_only && format() != Format::clap) continue;
    SCOPED_TRACE(c.label);
    const auto driver = make_running(k_notes_rate, 256);
    switch_effects_off(*driver);
    std::vector<TimedEvent> script = stray;
    const std::vector<TimedEvent> chord = chord_at(1000);
    script.insert(script.end(), chord.begin(), chord.end());
    std::vector<TimedEvent> release;
    for (const HostEvent& e : c.release) release.push_back({k_second / 2, e});
    expect_released(*driver, script, release, k_second / 2);
  }
}

TEST_P(ConformanceNotes, ResetSilencesSoundingNotes) {
  const auto driver = make_running(k_notes_rate, 256);
  const Rendering playing = render(*driver, k_second / 4, chord_at(0), 256);
  driver->reset();
  const Rendering after = render(*driver, k_second / 2, {}, 256);
  EXPECT_TRUE(silent_tail(playing.energy(k_second / 4 - k_window, k_second / 4), k_window,
                          after.energy(k_second / 2 - k_window, k_second / 2), k_window));
}

INSTANTIATE_TEST_SUITE_P(Formats, ConformanceNotes, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

}  // namespace
}  // namespace integration
