/*
 * Scripted steps are fed to a PerformanceState and the note actions each call returns are rendered
 * as text, so a whole scenario can be compared with one expected string. run applies the steps in
 * order and passes each returned iterator to describe, which drains it. The table tests build a
 * fresh state for every case, so no pedal or held note leaks from one case to the next. The last
 * two tests work below the state, on the action iterator's end behaviour and on the bit layout of
 * a single action word.
 */
#include "quarvent/performance_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quarvent {
namespace {

// Renders every action of an iterator as text, folding runs of releases (or sound
// offs) of consecutive notes into "rel:a-b".
std::string describe(NoteActionIter it) {
  // Collected first because folding has to look ahead at the following actions. The iterator is
  // taken by value, and the loop relies on it yielding End eventually.
  std::vector<NoteAction> actions;
  for (NoteAction a = it.next(); a.kind() != NoteActionKind::End; a = it.next()) {
    actions.push_back(a);
  }
  std::string out;
  for (std::size_t i = 0; i < actions.size();) {
    const NoteAction a = actions[i];
    if (!out.empty()) out += ' ';
    char buf[64];
    switch (a.kind()) {
      case NoteActionKind::NoteOn:
        // %g prints six significant digits, which hides the float's rounding error: 0.8f comes out
        // as 0.8.
        std::snprintf(buf, sizeof buf, "on:%u@%g", a.note(), a.velocity());
        out += buf;
        ++i;
        break;
      case NoteActionKind::PedalState:
        out += a.pedal_down() ? "pedal:1" : "pedal:0";
        ++i;
        break;
      default: {
        // j ends one past the run. Releases of 60 and 64 stay apart as "rel:60 rel:64", since 64
        // is not 60 + 1, while 0 to 127 folds into "rel:0-127".
        std::size_t j = i + 1;
        while (j < actions.size() && actions[j].kind() == a.kind() &&
               actions[j].note() == actions[j - 1].note() + 1) {
          ++j;
        }
        const char* word = a.kind() == NoteActionKind::Release ? "rel" : "off";
        if (j - i == 1) {
          std::snprintf(buf, sizeof buf, "%s:%u", word, a.note());
        } else {
          std::snprintf(buf, sizeof buf, "%s:%u-%u", word, a.note(), actions[j - 1].note());
        }
        out += buf;
        i = j;
      }
    }
  }
  return out;
}

// Lies outside the note range, so it cannot be mistaken for a real note; note_of turns it into an
// empty optional.
constexpr int k_none = -1;

// For Cc the middle field is the controller number and goes to midi_cc directly, without note_of.
// Off and Choke ignore the value.
struct Step {
  enum Kind { On, Off, Choke, Cc } kind;
  int note_or_cc;  // k_none: no note
  float value;     // velocity or controller value
};

std::optional<std::uint8_t> note_of(int n) {
  if (n == k_none) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

// The state is taken by reference so that the caller can inspect its fields after the last step.
std::string run(PerformanceState& state, const std::vector<Step>& steps) {
  std::string out;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    NoteActionIter it;
    switch (s.kind) {
      case Step::On:
        it = state.note_on(note_of(s.note_or_cc), s.value);
        break;
      case Step::Off:
        it = state.note_off(note_of(s.note_or_cc));
        break;
      case Step::Choke:
        it = state.choke(note_of(s.note_or_cc));
        break;
      case Step::Cc:
        it = state.midi_cc(static_cast<std::uint8_t>(s.note_or_cc), s.value);
        break;
    }
    // Tests the index rather than whether the text is empty, so a silent step keeps its place:
    // pedal down, a held release, pedal up reads "pedal:1 |  | pedal:0 rel:60".
    if (i > 0) out += " | ";
    out += describe(it);
  }
  return out;
}

const Step pedal_down{Step::Cc, 64, 1.0f};
const Step pedal_up{Step::Cc, 64, 0.0f};

TEST(PerformanceState, EventsYieldTheirNoteActions) {
  struct Case {
    const char* name;
    bool pedal_holds_notes;
    std::vector<Step> steps;
    const char* actions;
    bool pedal_down_after;
    // The latch flips when the pedal goes from up to down and is left alone by a lift, so one
    // press ends true and a second press ends false.
    bool latch_after;
  };
  // Controllers 123 and 120 are MIDI's all notes off and all sound off. On a lift, the pedal
  // action comes before the releases it frees. Where a held note was pressed again, choked or
  // cleared in the meantime, the lift yields just "pedal:0".
  const Case cases[] = {
      {"note on", true, {{Step::On, 60, 0.8f}}, "on:60@0.8", false, false},
      {"note on at velocity 0 releases", true, {{Step::On, 60, 0.0f}}, "rel:60", false, false},
      {"note on without a note does nothing", true, {{Step::On, k_none, 0.8f}}, "", false, false},
      {"note off", true, {{Step::Off, 61, 0}}, "rel:61", false, false},
      {"note off without a note releases all",
       true,
       {{Step::Off, k_none, 0}},
       "rel:0-127",
       false,
       false},
      {"pedal holds a release until it lifts",
       true,
       {pedal_down, {Step::Off, 60, 0}, {Step::Off, 64, 0}, pedal_up},
       "pedal:1 |  |  | pedal:0 rel:60 rel:64",
       false,
       true},
      {"velocity 0 under the pedal sounds nothing",
       true,
       {pedal_down, {Step::On, 60, 0.0f}, pedal_up},
       "pedal:1 |  | pedal:0 rel:60",
       false,
       true},
      {"note off without a note under the pedal holds all",
       true,
       {pedal_down, {Step::Off, k_none, 0}, pedal_up},
       "pedal:1 |  | pedal:0 rel:0-127",
       false,
       true},
      {"a new press takes the note out of the sustained set",
       true,
       {pedal_down, {Step::Off, 60, 0}, {Step::On, 60, 0.5f}, pedal_up},
       "pedal:1 |  | on:60@0.5 | pedal:0",
       false,
       true},
      {"all notes off ignores the pedal and empties the set",
       true,
       {pedal_down, {Step::Off, 60, 0}, {Step::Cc, 123, 0}, pedal_up},
       "pedal:1 |  | rel:0-127 | pedal:0",
       false,
       true},
      {"all sound off empties the set",
       true,
       {pedal_down, {Step::Off, 60, 0}, {Step::Cc, 120, 0}, pedal_up},
       "pedal:1 |  | off:0-127 | pedal:0",
       false,
       true},
      {"choke is not held by the pedal",
       true,
       {pedal_down, {Step::Off, 60, 0}, {Step::Choke, 60, 0}, pedal_up},
       "pedal:1 |  | off:60 | pedal:0",
       false,
       true},
      {"choke without a note", true, {{Step::Choke, k_none, 0}}, "off:0-127", false, false},
      {"pedal hold off: the pedal holds nothing",
       false,
       {pedal_down, {Step::Off, 60, 0}, pedal_up},
       "pedal:1 | rel:60 | pedal:0",
       false,
       true},
      {"pedal down twice toggles the latch once",
       true,
       {pedal_down, {Step::Cc, 64, 0.7f}},
       "pedal:1 | pedal:1",
       true,
       true},
      {"pedal up while up reports up", true, {pedal_up}, "pedal:0", false, false},
      {"second press turns the latch off",
       true,
       {pedal_down, pedal_up, {Step::Cc, 64, 0.5f}},
       "pedal:1 | pedal:0 | pedal:1",
       true,
       false},
      {"just below half is up", true, {{Step::Cc, 64, 0.49f}}, "pedal:0", false, false},
      {"other controllers do nothing", true, {{Step::Cc, 7, 1.0f}}, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PerformanceState state;
    state.pedal_holds_notes = c.pedal_holds_notes;
    // Must come before the field checks, which read the state these steps leave behind.
    EXPECT_EQ(run(state, c.steps), c.actions);
    EXPECT_EQ(state.pedal_down, c.pedal_down_after);
    EXPECT_EQ(state.pedal_latch, c.latch_after);
    // Holds for every row because each script that holds a note also lifts the pedal or clears the
    // set; a new row ending with a note still held would fail here.
    EXPECT_TRUE(state.sustained.empty());
  }
}

TEST(PerformanceState, ControllerValuesAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Step step;
    // A pointer to member lets one table check different controller fields.
    float PerformanceState::*field;
    float expected;
  };
  const Case cases[] = {
      {"mod wheel", {Step::Cc, 1, 0.25f}, &PerformanceState::mod_wheel, 0.25f},
      {"mod wheel above 1", {Step::Cc, 1, 1.5f}, &PerformanceState::mod_wheel, 1.0f},
      {"breath below 0", {Step::Cc, 2, -0.2f}, &PerformanceState::breath, 0.0f},
      {"expression", {Step::Cc, 11, 0.3f}, &PerformanceState::expression, 0.3f},
      {"expression not a number", {Step::Cc, 11, nan}, &PerformanceState::expression, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PerformanceState state;
    // These controllers change a field but yield no action.
    EXPECT_EQ(run(state, {c.step}), "");
    EXPECT_EQ(state.*c.field, c.expected);
  }

  PerformanceState state;
  // Expression starts at full, so the 0 expected for a NaN above must have been written, not left
  // over.
  EXPECT_EQ(state.expression, 1.0f);
  // Pairs of input and expected bend: the input is clamped to 0..1 and mapped to -1..1, so 0.75
  // gives 2 * 0.75 - 1 = 0.5. NaN gives the centre, not the low end, and follows a bend of 1 so
  // that a skipped write would show.
  const float bends[][2] = {{0.5f, 0.0f}, {0.75f, 0.5f}, {0.0f, -1.0f},
                            {1.0f, 1.0f}, {3.0f, 1.0f},  {nan, 0.0f}};
  for (const auto& b : bends) {
    state.pitch_bend_change(b[0]);
    EXPECT_EQ(state.pitch_bend, b[1]) << "bend " << b[0];
  }
  state.channel_pressure(2.0f);
  EXPECT_EQ(state.pressure, 1.0f);
  state.channel_pressure(0.4f);
  EXPECT_EQ(state.pressure, 0.4f);
}

TEST(PerformanceState, ClearSustainDropsHeldNotesAndKeepsControllers) {
  PerformanceState state;
  run(state, {{Step::Cc, 1, 0.6f}, {Step::Cc, 11, 0.2f}, pedal_down, {Step::Off, 70, 0}});
  // Fatal on failure, because the emptiness check after clearing would prove nothing if note 70
  // had never been held.
  ASSERT_TRUE(state.sustained.contains(70));
  state.clear_sustain();
  EXPECT_TRUE(state.sustained.empty());
  EXPECT_FALSE(state.pedal_down);
  // The single press above set the latch, so false here means it was reset along with the pedal.
  EXPECT_FALSE(state.pedal_latch);
  EXPECT_EQ(state.mod_wheel, 0.6f);
  EXPECT_EQ(state.expression, 0.2f);
  // The pedal is up now: a release sounds at once.
  EXPECT_EQ(run(state, {{Step::Off, 70, 0}}), "rel:70");
}

TEST(PerformanceState, HandlesTheFrameworksEvents) {
  using Kind = plugkit::NoteEvent::Kind;
  struct Case {
    const char* name;
    Kind kind;
    // An int, narrowed to 16 bits when the event is filled; -1 means no note.
    int note;
    std::uint8_t cc;
    float velocity;
    float value;
    const char* actions;
  };
  // Note 300 saturates to 255 instead of wrapping to 44, which would sound a real key.
  const Case cases[] = {
      {"note on", Kind::note_on, 60, 0, 0.5f, 0, "on:60@0.5"},
      {"note on without a note", Kind::note_on, -1, 0, 0.5f, 0, ""},
      {"note on beyond 127 reaches no key", Kind::note_on, 300, 0, 0.5f, 0, "on:255@0.5"},
      {"note off", Kind::note_off, 61, 0, 0, 0, "rel:61"},
      {"note off without a note", Kind::note_off, -1, 0, 0, 0, "rel:0-127"},
      {"choke", Kind::choke, 62, 0, 0, 0, "off:62"},
      {"sustain", Kind::midi_cc, -1, 64, 0, 1.0f, "pedal:1"},
      {"all sound off", Kind::midi_cc, -1, 120, 0, 0, "off:0-127"},
      {"pressure", Kind::channel_pressure, -1, 0, 0, 0.3f, ""},
      {"bend", Kind::pitch_bend, -1, 0, 0, 0.75f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PerformanceState state;
    plugkit::NoteEvent event;
    event.kind = c.kind;
    event.note = static_cast<std::int16_t>(c.note);
    event.cc = c.cc;
    event.velocity = c.velocity;
    event.value = c.value;
    EXPECT_EQ(describe(state.handle_event(event)), c.actions);
    // Pressure and bend yield no actions, so the field is the only visible sign that the event
    // arrived.
    if (c.kind == Kind::channel_pressure) {
      EXPECT_EQ(state.pressure, 0.3f);
    }
    if (c.kind == Kind::pitch_bend) {
      EXPECT_EQ(state.pitch_bend, 0.5f);
    }
  }
}

TEST(NoteActionIter, KeepsYieldingTheEndWord) {
  // Both ends of the range are included; a first note above the last, as in 5 to 4 below, gives an
  // empty range.
  NoteActionIter it = NoteActionIter::release_range(126, 127);
  EXPECT_EQ(it.next(), NoteAction::make(NoteActionKind::Release, 126));
  EXPECT_EQ(it.next(), NoteAction::make(NoteActionKind::Release, 127));
  // Reading past the end is repeatable: the same end word, 0xFF, comes back on every further call.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(it.next().word(), 0xFFu);
  NoteActionIter empty = NoteActionIter::release_range(5, 4);
  EXPECT_EQ(empty.next(), NoteAction::end());
  NoteActionIter single = NoteActionIter::single(NoteAction::make(NoteActionKind::NoteOn, 9, 1));
  EXPECT_EQ(single.next().note(), 9);
  EXPECT_EQ(single.next(), NoteAction::end());
}

TEST(NoteAction, WordLayout) {
  const NoteAction on = NoteAction::make(NoteActionKind::NoteOn, 60, 0.5f);
  // The upper 32 bits are the velocity's float bits (0.5f is 0x3F000000), bits 8 to 15 the note
  // (60 is 0x3C) and the low byte the kind, 0 for NoteOn.
  EXPECT_EQ(on.word(), 0x3F000000'00003C00u);
  // A pedal action keeps its down flag in the note byte, here 1, above kind 3; the velocity bits
  // stay zero.
  EXPECT_EQ(NoteAction::make(NoteActionKind::PedalState, 1).word(), 0x0103u);
  EXPECT_EQ(NoteAction::from_word(on.word()).velocity(), 0.5f);
}

}  // namespace
}  // namespace quarvent
