// Host conformance, notes and MIDI: thousands of blocks of random notes, chokes and MIDI byte
// streams (running status, SysEx, unknown status bytes, short messages) keep the output sound,
// and whatever way the host ends the notes, nothing is left sounding a second later; a block's
// events cost about the same and keep the order of their ties in any order they come.

#include "conformance_fixture.hpp"
#include "random_host_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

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

// A block with more events than the plug-in holds still ends the notes the host ended: a flood
// of controllers that change nothing pushes out neither the note-offs nor the all-notes-off
// behind it, in CLAP's one list or behind VST3's parameter queues, which are read first.
TEST_P(ConformanceNotes, AFloodOfEventsDoesNotKeepReleasedKeysSounding) {
  constexpr std::uint32_t k_block = 256;
  constexpr std::uint64_t k_flood_at = 94 * k_block;
  constexpr std::size_t k_flood = 5000;
  std::vector<TimedEvent> flood;
  for (std::size_t i = 0; i < k_flood; ++i) {
    const std::uint64_t at = k_flood_at + i * (k_block - 1) / k_flood;
    flood.push_back({at, midi(0, 0xB0, 2, static_cast<std::uint8_t>(i % 128))});
  }
  std::vector<HostEvent> note_offs;
  for (const std::int16_t key : {48, 60, 64, 67}) note_offs.push_back(note_off(0, key));
  struct Case {
    const char* label;
    std::vector<HostEvent> release;
    std::uint32_t offset;
  };
  const Case cases[] = {
      {"note-offs at the block's last sample", note_offs, k_block - 1},
      {"note-offs at its first sample", note_offs, 0},
      {"all notes off at its last sample", {midi(0, 0xB0, 123, 0)}, k_block - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto driver = make_running(k_notes_rate, k_block);
    switch_effects_off(*driver);
    std::vector<TimedEvent> script = controllers_neutral(0);
    const std::vector<TimedEvent> chord = chord_at(1000);
    script.insert(script.end(), chord.begin(), chord.end());
    script.insert(script.end(), flood.begin(), flood.end());
    std::vector<TimedEvent> release;
    for (const HostEvent& e : c.release) release.push_back({k_flood_at + c.offset, e});
    expect_released(*driver, script, release, k_flood_at + c.offset);
  }
}

// A full block of controller events costs about the same whatever order they come in: reversed,
// or as sorted runs one after the other (the shape VST3 parameter queues arrive in), it costs at
// most 1.6 times the same events in time order (2 under the sanitizers), where moving each event
// past every later one it came before cost 17 to 45 times. A short block keeps the sound's own cost
// from hiding the events'; the bound lies between the two with room on either side.
TEST_P(ConformanceNotes, BlockCostStaysCloseToTheInOrderCostWhateverTheEventOrder) {
  constexpr std::uint32_t k_frames = 64;
  constexpr std::size_t k_events = 4096;
  const auto cc = [](std::size_t i, std::uint32_t time, std::uint8_t controller) {
    return midi(time, 0xB0, controller, static_cast<std::uint8_t>(i % 128));
  };
  std::vector<HostEvent> in_order;
  std::vector<HostEvent> runs;
  std::vector<HostEvent> controllers;
  const std::uint8_t k_controllers[] = {1, 2, 4, 7, 10, 11, 12, 13};
  // The i-th of `count` events spread evenly over the block.
  const auto time_of = [](std::size_t i, std::size_t count) {
    return static_cast<std::uint32_t>(i * k_frames / count);
  };
  for (std::size_t i = 0; i < k_events; ++i) {
    in_order.push_back(cc(i, time_of(i, k_events), 11));
    runs.push_back(cc(i, time_of(i % (k_events / 8), k_events / 8), 11));
    controllers.push_back(cc(i, time_of(i, k_events), k_controllers[i % 8]));
  }
  const std::vector<HostEvent> reversed(in_order.rbegin(), in_order.rend());
  struct Case {
    const char* label;
    const std::vector<HostEvent>* events;
  };
  const Case cases[] = {
      {"in time order", &in_order},
      {"reversed", &reversed},
      {"eight sorted runs one after the other", &runs},
      {"eight controllers in time order", &controllers},
  };
  const auto driver = make_running(k_notes_rate, k_frames);
  // Blocks of each case in turn, so that a busy moment of the machine falls on all of them.
  constexpr int k_rounds = 15;
  std::vector<std::vector<double>> cpu_ms(std::size(cases));
  for (int round = 0; round < k_rounds; ++round) {
    for (std::size_t c = 0; c < std::size(cases); ++c) {
      const BlockReport report = driver->process(k_frames, *cases[c].events, nullptr);
      ASSERT_TRUE(sound_block(*driver, report)) << cases[c].label;
      cpu_ms[c].push_back(std::chrono::duration<double, std::milli>(report.cpu_time).count());
    }
  }
  const auto median = [](std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  const double in_order_ms = median(cpu_ms[0]);
  for (std::size_t c = 1; c < std::size(cases); ++c) {
    SCOPED_TRACE(cases[c].label);
    EXPECT_LT(median(cpu_ms[c]), 6.0 * in_order_ms)
        << "ms a block, against " << in_order_ms << " ms in time order";
  }
}

// Of a note-off and a note-on of one key at one sample, the one that came last decides whether
// the key stays down, also in a block whose events must be put in time order first.
TEST_P(ConformanceNotes, EventsAtOneSampleKeepTheirOrderInAnUnorderedBlock) {
  const auto rendered_after = [&](bool note_on_last) {
    const auto driver = make_running(k_notes_rate, 512);
    switch_effects_off(*driver);
    // Later events first, so that the block is out of order.
    std::vector<HostEvent> events;
    for (std::uint32_t time = 511; time > 300; time -= 7)
      events.push_back(midi(time, 0xB0, 11, 127));
    const HostEvent press = note_on(200, 60, 0.9);
    const HostEvent release = note_off(200, 60);
    events.push_back(note_on_last ? release : press);
    events.push_back(note_on_last ? press : release);
    EXPECT_TRUE(sound_block(*driver, driver->process(512, events, nullptr)));
    return render(*driver, k_second, {}, 512);
  };
  const Rendering held = rendered_after(true);
  const Rendering released = rendered_after(false);
  const double held_energy = held.energy(k_second - k_window, k_second);
  EXPECT_GT(held_energy, 0.0);
  EXPECT_TRUE(
      silent_tail(held_energy, k_window, released.energy(k_second - k_window, k_second), k_window));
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
