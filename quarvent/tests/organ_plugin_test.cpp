#include "quarvent/organ_plugin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "support/allocation_counter.hpp"
#include "support/note_events.hpp"

namespace quarvent {
namespace {

using plugkit::NoteEvent;

// Records what the plug-in object asks of the sound, with the index of the render
// call that followed (so a call made before sample i carries i).
class RecordingSound final : public OrganSound {
 public:
  // PrintTo indexes its names by these values, so both lists must keep the same order.
  enum class Kind { NoteOn, NoteOff, ReleaseAll, Reset, UpdateChain };
  struct Call {
    Kind kind;
    KeyAddress key{};
    float velocity = 0.0f;
    int sample = 0;
    // Compares every field. An expected call written with its kind alone also demands the default
    // key, velocity 0 and sample 0.
    bool operator==(const Call&) const = default;
    friend void PrintTo(const Call& c, std::ostream* os) {
      const char* names[] = {"NoteOn", "NoteOff", "ReleaseAll", "Reset", "UpdateChain"};
      *os << names[static_cast<int>(c.kind)] << "(keyboard " << int(c.key.keyboard) << " bass "
          << c.key.bass << " row " << int(c.key.row) << " velocity " << c.velocity << " at "
          << c.sample << ")";
    }
  };

  // Room up front, so that recording does not allocate inside the calls whose allocations are
  // counted.
  RecordingSound() { calls.reserve(4096); }

  // Kept apart from calls, so a rebuild never shows in the call lists and clear() does not forget
  // it.
  void rebuild(float sample_rate) override { rebuilt_at.push_back(sample_rate); }
  void reset() noexcept override { record({Kind::Reset}); }
  void note_on(KeyAddress key, float velocity,
               const sigwork::KeyContactSettings& settings) noexcept override {
    record({Kind::NoteOn, key, velocity});
    // Shows which key contact settings were in force when the note arrived.
    last_settings = settings;
  }
  void note_off(KeyAddress key, const sigwork::KeyContactSettings&) noexcept override {
    record({Kind::NoteOff, key});
  }
  void release_all_keys(const sigwork::KeyContactSettings&) noexcept override {
    record({Kind::ReleaseAll});
  }
  void update_chain(sigwork::FxParams&) noexcept override { record({Kind::UpdateChain}); }
  void render(RenderState& state, std::span<sigwork::StereoSample> out) noexcept override {
    // Counts frames, not calls. A block split by events adds its pieces up, and the sum is the
    // next call's sample stamp.
    renders += static_cast<int>(out.size());
    tempo = state.tempo;
    // Writes one source and one offset with known values, which the zero-sample test looks for in
    // the arrays shared with the editor.
    state.sources_work[6] = state.performance.mod_wheel;
    state.offsets_work[3] = 0.25f;
    std::fill(out.begin(), out.end(), output);
  }

  // Also restarts the sample count. Without a clear, stamps run on from block to block.
  void clear() {
    calls.clear();
    renders = 0;
  }

  // The calls of one kind only.
  std::vector<Call> of(Kind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      if (c.kind == kind) out.push_back(c);
    }
    return out;
  }

  std::vector<Call> calls;
  std::vector<float> rebuilt_at;
  int renders = 0;
  float tempo = 0.0f;
  sigwork::KeyContactSettings last_settings{};
  // Left and right differ from each other and from the buffers' fill of 9, so a swapped or
  // untouched channel shows.
  sigwork::StereoSample output{0.25f, -0.5f};

 private:
  void record(Call call) {
    call.sample = renders;
    calls.push_back(call);
  }
};

using Kind = RecordingSound::Kind;
using Call = RecordingSound::Call;

using test_support::cc;
using test_support::note_off;
using test_support::note_on;

constexpr KeyAddress continental_key(std::uint8_t row) {
  return {KeyAddress::k_continental, false, row};
}

class OrganPluginTest : public ::testing::Test {
 protected:
  OrganPluginTest() {
    auto owned = std::make_unique<RecordingSound>();
    // The plug-in takes ownership on the next line; this plain pointer is valid for as long as the
    // plug-in lives.
    sound = owned.get();
    plugin.emplace(std::move(owned));
    // The same objects the plug-in uses, so a change made here is seen by its next block.
    params = plugin->editor_shared().params;
    queue = plugin->editor_shared().note_queue;
    // Blocks may be at most 256 frames long, the size of these buffers.
    for (auto& c : channels) c.assign(256, 9.0f);
  }

  // One block of `frames` samples into `channel_count` channels.
  plugkit::ProcessStatus block(std::uint32_t frames, const std::vector<NoteEvent>& host_events = {},
                               std::uint32_t channel_count = 2) {
    // Events have to be queued before begin_block, and end_block closes the block once the plug-in
    // has run.
    for (const NoteEvent& e : host_events) events.try_push(e);
    events.begin_block(frames);
    // All three channels have storage even when the buffer declares fewer, so a write past
    // channel_count would be seen in the 9s.
    float* pointers[3] = {channels[0].data(), channels[1].data(), channels[2].data()};
    const plugkit::AudioBuffer buffer{pointers, channel_count, frames};
    plugkit::ProcessContext context(events, transport);
    const plugkit::ProcessStatus status = plugin->process(buffer, context);
    events.end_block();
    return status;
  }

  bool held(int note) const { return queue->held().contains(static_cast<std::uint8_t>(note)); }

  RecordingSound* sound = nullptr;
  std::optional<OrganPlugin> plugin;
  std::shared_ptr<OrganParams> params;
  std::shared_ptr<GuiNoteQueue> queue;
  plugkit::EventQueue events{256};
  plugkit::Transport transport;
  std::vector<float> channels[3];
};

TEST_F(OrganPluginTest, ConstructionStateAndRebuildAtTheHostRate) {
  EXPECT_EQ(plugin->sample_rate(), 44100.0f);
  // The constructor already builds the sound at 44100, and initialize builds it once more at the
  // host's rate.
  EXPECT_EQ(sound->rebuilt_at, std::vector<float>{44100.0f});
  EXPECT_FALSE(plugin->performance().pedal_holds_notes);
  EXPECT_EQ(plugin->performance().expression, 1.0f);
  EXPECT_EQ(plugin->key_contact().click_amount, 0.5f);
  EXPECT_TRUE(plugin->refresh_flag()->load());
  EXPECT_EQ(plugin->editor_state()->width.load(), 900u);
  EXPECT_EQ(plugin->editor_state()->height.load(), 580u);
  EXPECT_EQ(plugin->params().get(), params.get());
  EXPECT_TRUE(plugin->initialize({48000.0f, 0, 512}));
  EXPECT_EQ(plugin->sample_rate(), 48000.0f);
  EXPECT_EQ(sound->rebuilt_at, (std::vector<float>{44100.0f, 48000.0f}));
}

TEST_F(OrganPluginTest, HostEventsApplyAtTheirSample) {
  // The release and the press at sample 7 must keep the order they were queued in.
  EXPECT_EQ(block(16, {note_on(3, 60, 0.8f), note_off(7, 60), note_on(7, 62, 0.5f)}),
            plugkit::ProcessStatus::keep_alive);
  const std::vector<Call> expected = {
      {Kind::NoteOn, continental_key(24), 0.8f, 3},
      {Kind::NoteOff, continental_key(24), 0.0f, 7},
      {Kind::NoteOn, continental_key(26), 0.5f, 7},
  };
  // Leaves out the chain update that each block makes.
  std::vector<Call> notes;
  for (const Call& c : sound->calls) {
    if (c.kind == Kind::NoteOn || c.kind == Kind::NoteOff) notes.push_back(c);
  }
  EXPECT_EQ(notes, expected);
  // The pieces between the events add up to the whole block.
  EXPECT_EQ(sound->renders, 16);
  EXPECT_TRUE(held(62));
  EXPECT_FALSE(held(60));
}

TEST_F(OrganPluginTest, WritesTheFirstTwoChannelsOnly) {
  struct Case {
    std::uint32_t channel_count;
    float expected[3];
  };
  const Case cases[] = {
      {1, {0.25f, 9.0f, 9.0f}},
      {2, {0.25f, -0.5f, 9.0f}},
      {3, {0.25f, -0.5f, 9.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel_count);
    // Filled again for each case, or the samples of the case before would hide a channel left
    // unwritten.
    for (auto& ch : channels) ch.assign(256, 9.0f);
    block(8, {}, c.channel_count);
    for (int ch = 0; ch < 3; ++ch) {
      for (int i = 0; i < 8; ++i) ASSERT_EQ(channels[ch][i], c.expected[ch]) << ch << "/" << i;
      // The first sample past the 8-frame block must be untouched.
      EXPECT_EQ(channels[ch][8], 9.0f);
    }
  }
}

TEST_F(OrganPluginTest, NoteRoutingFollowsModelAndOctave) {
  struct Case {
    int model;
    int octave;
    int note;
    std::optional<KeyAddress> key;
  };
  const Case cases[] = {
      {0, 0, 36, continental_key(0)},
      {0, 0, 35, std::nullopt},
      {1, 0, 36, KeyAddress{KeyAddress::k_compact, true, 0}},
      {1, 0, 48, KeyAddress{KeyAddress::k_compact, false, 0}},
      {1, 2, 12, KeyAddress{KeyAddress::k_compact, true, 0}},
      {1, 2, 24, KeyAddress{KeyAddress::k_compact, false, 0}},
      {0, -1, 108, continental_key(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "model " << c.model << " octave " << c.octave << " note " << c.note);
    params->model.set_index(c.model);
    params->octave.set_value(c.octave);
    block(1);  // adopts the model
    // Drops the calls the model change itself caused.
    sound->clear();
    block(2, {note_on(0, c.note)});
    const auto presses = sound->of(Kind::NoteOn);
    if (c.key) {
      ASSERT_EQ(presses.size(), 1u);
      EXPECT_EQ(presses[0].key, *c.key);
    } else {
      EXPECT_TRUE(presses.empty());
    }
    // A note that reaches no key is not shown as held either.
    EXPECT_EQ(held(c.note), c.key.has_value());
    // Frees the key for the next case, which may press it again through another note.
    block(1, {note_off(0, c.note)});
    EXPECT_FALSE(held(c.note));
  }
}

TEST_F(OrganPluginTest, RepressingAHeldNoteRestartsItsKey) {
  // The second press must lift row 24 before pressing it again, both at sample 2.
  block(4, {note_on(0, 60, 0.8f), note_on(2, 60, 0.3f)});
  const std::vector<Call> expected = {
      {Kind::NoteOn, continental_key(24), 0.8f, 0},
      {Kind::NoteOff, continental_key(24), 0.0f, 2},
      {Kind::NoteOn, continental_key(24), 0.3f, 2},
  };
  std::vector<Call> notes;
  for (const Call& c : sound->calls) {
    if (c.kind == Kind::NoteOn || c.kind == Kind::NoteOff) notes.push_back(c);
  }
  EXPECT_EQ(notes, expected);
}

TEST_F(OrganPluginTest, SustainPedalHoldsReleasesUntilItLifts) {
  params->pedal_hold.set_value(true);
  // The pedal goes down before the notes, so both releases are kept back rather than passed to the
  // sound.
  block(8, {cc(0, 64, 1.0f), note_on(1, 60), note_off(2, 60), note_on(3, 64), note_off(4, 64)});
  EXPECT_TRUE(sound->of(Kind::NoteOff).empty());
  EXPECT_TRUE(plugin->performance().pedal_latch);
  // Lifting the pedal sends the two kept releases, rows 60 - 36 = 24 and 64 - 36 = 28.
  block(8, {cc(5, 64, 0.0f)});
  const auto offs = sound->of(Kind::NoteOff);
  ASSERT_EQ(offs.size(), 2u);
  EXPECT_EQ(offs[0].key, continental_key(24));
  EXPECT_EQ(offs[1].key, continental_key(28));

  // All notes off ignores the pedal; without pedal_hold the pedal holds nothing.
  sound->clear();
  block(4, {cc(0, 64, 1.0f), note_on(1, 50), cc(2, 123, 0.0f)});
  EXPECT_EQ(sound->of(Kind::NoteOff).size(), 1u);
  EXPECT_TRUE(plugin->performance().pedal_down);
  // The pedal is still physically down, but the message has ended its hold on notes; the two
  // states are separate.
  EXPECT_FALSE(plugin->performance().pedal_latch);
  // With the parameter off, a release goes straight through although the pedal was never lifted.
  params->pedal_hold.set_value(false);
  sound->clear();
  block(4, {note_on(0, 52), note_off(1, 52)});
  EXPECT_EQ(sound->of(Kind::NoteOff).size(), 1u);
}

TEST_F(OrganPluginTest, AllSoundOffReleasesEveryHeldNote) {
  block(4, {note_on(0, 40), note_on(0, 70), cc(2, 120, 0.0f)});
  // The notes end one by one through note_off, both at the sample of the message.
  const auto offs = sound->of(Kind::NoteOff);
  ASSERT_EQ(offs.size(), 2u);
  EXPECT_EQ(offs[0].sample, 2);
  EXPECT_FALSE(held(40));
  EXPECT_FALSE(held(70));
}

TEST_F(OrganPluginTest, AModelChangeFreesEveryRoute) {
  block(4, {note_on(0, 60), note_on(0, 61)});
  params->model.set_index(1);
  sound->clear();
  block(4, {note_off(2, 60)});
  // The release comes before the chain update, both ahead of the first sample. The note-off at
  // sample 2 adds no call, since its route is gone.
  const std::vector<Call> expected = {{Kind::ReleaseAll}, {Kind::UpdateChain}};
  EXPECT_EQ(sound->calls, expected);  // the freed route lifts nothing later
  EXPECT_FALSE(held(60));
  EXPECT_FALSE(held(61));
  sound->clear();
  block(4);
  // The change is acted on once; an ordinary block makes only the chain update.
  EXPECT_EQ(sound->calls, std::vector<Call>{{Kind::UpdateChain}});
}

TEST_F(OrganPluginTest, AZeroSampleBlockStillDoesItsBlockWork) {
  // Sets the mod wheel to 0.5, which the recording sound puts in source slot 6. The 9s stored next
  // are stale values the empty block has to overwrite.
  block(1, {cc(0, 1, 0.5f)});
  (*plugin->editor_shared().mod_source_values)[6].store(9.0f);
  (*plugin->editor_shared().mod_offsets)[3].store(9.0f);
  plugin->refresh_flag()->store(false);
  mark_preset_applied(params->preset_applied);
  params->click.set_value(0.9f);
  params->pedal_hold.set_value(true);
  queue->push(GuiNoteEvent::press(60));
  sound->clear();

  block(0);
  EXPECT_FALSE(params->preset_applied.load());
  EXPECT_FLOAT_EQ(plugin->key_contact().click_amount, 0.9f);
  EXPECT_TRUE(plugin->performance().pedal_holds_notes);
  EXPECT_EQ(sound->calls.size(), 2u);
  EXPECT_EQ(sound->calls[0].kind, Kind::UpdateChain);
  EXPECT_EQ(sound->calls[1].kind, Kind::NoteOn);
  // The new click value must already reach the queued note, so the parameters are read before the
  // editor's notes are played.
  EXPECT_FLOAT_EQ(sound->last_settings.click_amount, 0.9f);
  EXPECT_EQ(queue->pending(), 0u);
  EXPECT_EQ(shared_value_at(*plugin->editor_shared().mod_source_values, 6), 0.5f);
  EXPECT_EQ(shared_value_at(*plugin->editor_shared().mod_offsets, 3), 0.25f);
  EXPECT_EQ(shared_value_at(*plugin->editor_shared().mod_offsets, 64), 0.0f);
  EXPECT_TRUE(plugin->refresh_flag()->load());
}

TEST_F(OrganPluginTest, EditorNotesArriveBeforeTheNextBlocksFirstSample) {
  // A press and its release that arrive between two blocks both land on sample 0, in order, with
  // the default velocity 0.7.
  queue->push(GuiNoteEvent::press(60));
  queue->push(GuiNoteEvent::release(60));
  queue->push(GuiNoteEvent::release(200));  // not a note: ignored
  queue->push(GuiNoteEvent::press(10));     // outside every keyboard: ignored
  block(4);
  const std::vector<Call> expected = {
      {Kind::UpdateChain},
      {Kind::NoteOn, continental_key(24), 0.7f, 0},
      {Kind::NoteOff, continental_key(24), 0.0f, 0},
  };
  EXPECT_EQ(sound->calls, expected);
  EXPECT_FALSE(held(10));
}

TEST_F(OrganPluginTest, AHeldQueueLockDelaysEditorNotesByOneBlock) {
  {
    const auto guard = queue->hold();
    queue->push_locked(guard, GuiNoteEvent::press(60));
    block(4);  // must not wait for the editor
    EXPECT_TRUE(sound->of(Kind::NoteOn).empty());
  }
  block(4);
  const auto presses = sound->of(Kind::NoteOn);
  ASSERT_EQ(presses.size(), 1u);
  // The count was not cleared after the first block's 4 frames, so 4 is the first sample of the
  // second block.
  EXPECT_EQ(presses[0].sample, 4);
  EXPECT_TRUE(held(60));
}

TEST_F(OrganPluginTest, TempoComesFromTheTransportElse120) {
  block(1);
  // The transport starts without a tempo here.
  EXPECT_EQ(sound->tempo, 120.0f);
  transport.tempo = 93.5;
  block(1);
  EXPECT_EQ(sound->tempo, 93.5f);
}

TEST_F(OrganPluginTest, InitializeFreesRoutesAndKeepsTheControllerState) {
  params->pedal_hold.set_value(true);
  // Note 60 stays held by its key, while 62 is released under the pedal and lives on only in the
  // sustained set.
  block(4, {note_on(0, 60), cc(1, 64, 1.0f), note_on(2, 62), note_off(3, 62)});
  queue->held().set(5);  // a held bit without a route
  ASSERT_TRUE(held(60));
  EXPECT_TRUE(plugin->initialize({96000.0f, 0, 64}));
  EXPECT_FALSE(held(60));
  // Freeing routes leaves a bit without a route in place, so initialize has to empty the whole
  // held set.
  EXPECT_FALSE(held(5));
  EXPECT_TRUE(plugin->performance().pedal_down);
  // Unlike reset, initialize keeps the pedal and the notes waiting on it.
  EXPECT_TRUE(plugin->performance().sustained.contains(62));
  sound->clear();
  block(2, {note_off(0, 60)});
  EXPECT_TRUE(sound->of(Kind::NoteOff).empty());
}

TEST_F(OrganPluginTest, ResetReleasesEverythingAndKeepsControllerValues) {
  params->pedal_hold.set_value(true);
  block(4, {cc(0, 1, 0.3f), cc(0, 11, 0.6f), cc(1, 64, 1.0f), note_on(2, 60), note_off(3, 60)});
  sound->clear();
  plugin->reset();
  // Keys are released before the sound is reset, and no single note_off is sent.
  EXPECT_EQ(sound->calls, (std::vector<Call>{{Kind::ReleaseAll}, {Kind::Reset}}));
  EXPECT_FALSE(held(60));
  EXPECT_FALSE(plugin->performance().pedal_down);
  EXPECT_FALSE(plugin->performance().pedal_latch);
  // The waiting release is dropped with the pedal, so lifting it later has nothing left to send.
  EXPECT_TRUE(plugin->performance().sustained.empty());
  EXPECT_FLOAT_EQ(plugin->performance().mod_wheel, 0.3f);
  EXPECT_FLOAT_EQ(plugin->performance().expression, 0.6f);
}

TEST_F(OrganPluginTest, ProcessAllocatesNothing) {
  block(1);  // first block outside the count
  std::vector<NoteEvent> busy;
  for (int i = 0; i < 100; ++i) {
    // Notes run from 36 to 96, the whole manual, and start over after 61 steps.
    busy.push_back(note_on(static_cast<std::uint32_t>(i), 36 + i % 61));
    // The pedal changes every ten steps: up for 0 to 9, down for 10 to 19, and so on.
    busy.push_back(cc(static_cast<std::uint32_t>(i), 64, (i / 10) % 2 ? 1.0f : 0.0f));
    busy.push_back(note_off(static_cast<std::uint32_t>(i + 3), 36 + i % 61));
  }
  busy.push_back(cc(120, 123, 0.0f));
  for (const NoteEvent& e : busy) events.try_push(e);
  for (int i = 0; i < 40; ++i) queue->push(GuiNoteEvent::press(static_cast<std::uint8_t>(40 + i)));
  params->pedal_hold.set_value(true);
  transport.tempo = 100.0;
  events.begin_block(128);
  float* pointers[2] = {channels[0].data(), channels[1].data()};
  const plugkit::AudioBuffer buffer{pointers, 2, 128};
  // Everything the test itself needs is built before the counter starts, so only the plug-in and
  // the recording sound are counted.
  plugkit::ProcessContext context(events, transport);
  test_support::AllocationCounter counter;
  plugin->process(buffer, context);
  // Brings the model change, with its release of all keys, into the count as well.
  params->model.set_index(1);
  plugin->process(buffer, context);
  plugin->reset();
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace quarvent
