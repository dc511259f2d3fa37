/*
 * Checks in which order and at which sample EventQueue delivers note events, what it carries over
 * or drops at the end of a block, and what gives way when it is full. The tests push events, then
 * read them back between begin_block and end_block as a plug-in would, mostly through run_block.
 * What comes out is compared as pairs of sample and note, or as short texts where the kind of
 * event matters.
 */
#include "plugkit/event_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plugkit::EventQueue;
using plugkit::NoteEvent;

// The note number doubles as a tag by which the tests recognise an event after sorting.
NoteEvent note_on(std::uint32_t timing, std::int16_t note) {
  NoteEvent event;
  event.timing = timing;
  event.kind = NoteEvent::Kind::note_on;
  event.note = note;
  event.velocity = 1.0f;
  return event;
}

// Runs a block the way a plug-in does: every sample takes the events due at it.
struct Applied {
  // The sample at which the event was taken, which differs from its stamp for events past the
  // block end or carried over.
  std::uint32_t sample;
  std::int16_t note;
};

// The inner loop keeps asking until null, because several events can be due at one sample. With
// length 0 the outer loop never runs, so nothing is taken, yet begin_block and end_block are still
// called.
std::vector<Applied> run_block(EventQueue& queue, std::uint32_t length) {
  std::vector<Applied> applied;
  queue.begin_block(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    while (const NoteEvent* event = queue.next_event_at(i)) applied.push_back({i, event->note});
  }
  queue.end_block();
  return applied;
}

TEST(EventQueue, AppliesEventsAtTheirSampleInTimeOrder) {
  EventQueue queue(16);
  // Arrival out of order; two events share a stamp and keep their arrival order.
  queue.try_push(note_on(10, 1));
  queue.try_push(note_on(3, 2));
  queue.try_push(note_on(10, 3));
  queue.try_push(note_on(0, 4));
  const std::vector<Applied> applied = run_block(queue, 64);
  ASSERT_EQ(applied.size(), 4U);
  // The stamps 10, 3, 10, 0 belong to notes 1 to 4, so note 4 comes first, then 2, and notes 1 and
  // 3 share sample 10 in the order they were pushed.
  const Applied expected[] = {{0, 4}, {3, 2}, {10, 1}, {10, 3}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(applied[i].sample, expected[i].sample);
    EXPECT_EQ(applied[i].note, expected[i].note);
  }
  EXPECT_TRUE(queue.empty());
}

// A full queue in the orders hosts send: applied as a stable sort by time would order them, so
// that of two events at one sample the one that came first is applied first.
TEST(EventQueue, AnyArrivalOrderIsAppliedInTimeOrderKeepingTiesInArrivalOrder) {
  // Exactly as many events as the queue holds, so each push below has to succeed and nothing gives
  // way.
  constexpr std::size_t k_events = EventQueue::default_capacity;
  constexpr std::uint32_t k_block = 512;
  // Stamps in arrival order; the note numbers the arrival.
  const auto stamps_of = [](auto stamp) {
    std::vector<std::uint32_t> stamps(k_events);
    for (std::size_t i = 0; i < k_events; ++i) stamps[i] = stamp(i);
    return stamps;
  };
  struct Case {
    const char* label;
    std::vector<std::uint32_t> stamps;
  };
  // Dividing by 8 puts eight events on each sample to test ties, and the remainder by 61 crowds
  // all events onto samples 0 to 60. The last case counts down from k_events to 1, so its highest
  // stamps arrive first.
  const Case cases[] = {
      {"in order", stamps_of([](std::size_t i) { return static_cast<std::uint32_t>(i / 8); })},
      {"reversed",
       stamps_of([](std::size_t i) { return static_cast<std::uint32_t>((k_events - 1 - i) / 8); })},
      {"eight runs, one after the other",
       stamps_of([](std::size_t i) { return static_cast<std::uint32_t>(i % 512); })},
      {"three runs of odd lengths",
       stamps_of([](std::size_t i) { return static_cast<std::uint32_t>(i * 7 % 1001 / 2); })},
      {"scattered, many ties",
       stamps_of([](std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761U % 61); })},
      {"past the block end, reversed",
       stamps_of([](std::size_t i) { return static_cast<std::uint32_t>(k_events - i); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EventQueue queue;
    std::vector<Applied> expected;
    for (std::size_t i = 0; i < k_events; ++i) {
      ASSERT_TRUE(queue.try_push(note_on(c.stamps[i], static_cast<std::int16_t>(i))));
      expected.push_back({c.stamps[i], static_cast<std::int16_t>(i)});
    }
    // Ordered by their stamps, then those past the end moved onto the last sample.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Applied& a, const Applied& b) { return a.sample < b.sample; });
    // Has to follow the sort: stamps 700 and 600, arriving in that order, both land on 511, but
    // 600 must still come first. Clamping before the sort would make them a tie and leave 700 in
    // front.
    for (Applied& event : expected) event.sample = std::min(event.sample, k_block - 1);
    const std::vector<Applied> applied = run_block(queue, k_block);
    // Stops here on a mismatch, since the loop below indexes both lists by the size of one.
    ASSERT_EQ(applied.size(), expected.size());
    for (std::size_t i = 0; i < applied.size(); ++i) {
      ASSERT_EQ(applied[i].sample, expected[i].sample) << i;
      ASSERT_EQ(applied[i].note, expected[i].note) << i;
    }
  }
}

TEST(EventQueue, EventsAtOrPastTheEndLandOnTheLastSample) {
  struct Case {
    std::uint32_t length;
    std::uint32_t stamp;
    std::uint32_t applied_at;
  };
  // A stamp of 63 is the last sample of a 64-sample block and stays; 64 and 100000 are moved back
  // to it. In a block of one sample the only place left is 0.
  const Case cases[] = {
      {64, 63, 63}, {64, 64, 63}, {64, 100000, 63}, {1, 5, 0}, {4096, 4096, 4095}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    EventQueue queue(4);
    queue.try_push(note_on(c.stamp, 60));
    const std::vector<Applied> applied = run_block(queue, c.length);
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0].sample, c.applied_at);
  }
}

TEST(EventQueue, ZeroSampleBlockCarriesItsEventsToTheNextBlockStart) {
  EventQueue queue(8);
  queue.try_push(note_on(5, 1));
  queue.try_push(note_on(0, 2));
  // A block without samples gives no chance to take an event, so both must still be queued
  // afterwards.
  EXPECT_TRUE(run_block(queue, 0).empty());
  EXPECT_EQ(queue.size(), 2U);
  queue.try_push(note_on(0, 3));  // the next block's own event at sample 0
  queue.try_push(note_on(7, 4));
  const std::vector<Applied> applied = run_block(queue, 32);
  ASSERT_EQ(applied.size(), 4U);
  // The carried events come first, in their old time order: note 2 from stamp 0, then note 1 from
  // stamp 5, both now at sample 0. Note 3 belongs to the new block, so it follows them, and note 4
  // keeps its own stamp 7.
  EXPECT_EQ(applied[0].note, 2);
  EXPECT_EQ(applied[1].note, 1);
  EXPECT_EQ(applied[1].sample, 0U);
  EXPECT_EQ(applied[2].note, 3);
  EXPECT_EQ(applied[3].sample, 7U);
  EXPECT_TRUE(queue.empty());
}

TEST(EventQueue, LaterEventsWaitForTheirSample) {
  EventQueue queue(4);
  queue.try_push(note_on(20, 1));
  queue.begin_block(64);
  EXPECT_EQ(queue.next_event_at(19), nullptr);
  // peek shows the waiting event without taking it; the read at 25 still finds it.
  ASSERT_NE(queue.peek(), nullptr);
  const NoteEvent* event = queue.next_event_at(25);  // late readers still get it
  ASSERT_NE(event, nullptr);
  // Reading late does not alter the stamp: taken at 25, the event still says 20.
  EXPECT_EQ(event->timing, 20U);
  queue.end_block();
}

// The event at sample 3 was due within the 8 samples but nobody read it. Unlike after an empty
// block, its time has passed, so end_block must not carry it into the next one.
TEST(EventQueue, UntakenEventsOfARealBlockAreDropped) {
  EventQueue queue(4);
  queue.try_push(note_on(3, 1));
  queue.begin_block(8);
  queue.end_block();
  EXPECT_TRUE(queue.empty());
}

TEST(EventQueue, FullQueueRefusesAndCounts) {
  EventQueue queue(2);
  EXPECT_TRUE(queue.try_push(note_on(0, 1)));
  EXPECT_TRUE(queue.try_push(note_on(0, 2)));
  EXPECT_FALSE(queue.try_push(note_on(0, 3)));
  EXPECT_EQ(queue.dropped(), 1U);
  // The refused third event leaves the two queued ones untouched, and the block then frees their
  // places.
  EXPECT_EQ(run_block(queue, 4).size(), 2U);
  EXPECT_TRUE(queue.try_push(note_on(0, 4)));  // room again after the block
}

NoteEvent note_off(std::uint32_t timing, std::int16_t note) {
  NoteEvent event = note_on(timing, note);
  event.kind = NoteEvent::Kind::note_off;
  return event;
}

NoteEvent controller(std::uint32_t timing, std::uint8_t cc, float value = 1.0f) {
  NoteEvent event;
  event.timing = timing;
  event.kind = NoteEvent::Kind::midi_cc;
  event.cc = cc;
  event.value = value;
  return event;
}

// Gives an event as text so that whole lists can be compared and a failure is readable: a note-off
// for note 60 at sample 7 becomes "off 60@7". The time shown is the stamp, not the sample of
// reading.
std::string described(const NoteEvent& event) {
  const std::string at = "@" + std::to_string(event.timing);
  switch (event.kind) {
    case NoteEvent::Kind::note_on:
      return "on " + std::to_string(event.note) + at;
    case NoteEvent::Kind::note_off:
      return "off " + std::to_string(event.note) + at;
    case NoteEvent::Kind::midi_cc:
      return "cc " + std::to_string(event.cc) + "=" + std::to_string(event.value) + at;
    default:
      return "other" + at;
  }
}

// A full queue still takes what ends notes, in place of the latest event that does not, and
// keeps the order of what came before; anything else past its capacity is refused.
TEST(EventQueue, FullQueueMakesRoomForWhatEndsNotes) {
  struct Case {
    const char* label;
    std::vector<NoteEvent> pushed;  // the first four fill the queue
    std::vector<std::string> applied;
  };
  // A controller that ends no notes, used as filler that may be displaced.
  const NoteEvent breath = controller(0, NoteEvent::cc_breath);
  // The latest event means the last to arrive, not the one with the highest stamp. With a note-on
  // at 5 pushed before three breaths at 0, the note-off displaces the third breath and the note-on
  // stays. When the note-on arrived last, it is the one to go, and its note-off is queued all the
  // same.
  const Case cases[] = {
      {"a note-off after a flood of controllers",
       {breath, breath, breath, breath, note_off(7, 60)},
       {described(breath), described(breath), described(breath), "off 60@7"}},
      {"every kind of release, the latest others giving way in turn",
       {note_on(0, 60), breath, breath, breath, note_off(1, 60),
        controller(2, NoteEvent::cc_all_notes_off), controller(3, NoteEvent::cc_all_sound_off)},
       {"on 60@0", "off 60@1", described(controller(2, NoteEvent::cc_all_notes_off)),
        described(controller(3, NoteEvent::cc_all_sound_off))}},
      {"a note-on and its note-off at one sample keep their order",
       {note_on(5, 60), breath, breath, breath, note_off(5, 60)},
       {described(breath), described(breath), "on 60@5", "off 60@5"}},
      {"the note-on that came last gives way to its own note-off",
       {breath, breath, breath, note_on(5, 60), note_off(5, 60)},
       {described(breath), described(breath), described(breath), "off 60@5"}},
      {"the pedal going up is kept, going down is not",
       {breath, breath, breath, breath, controller(4, NoteEvent::cc_sustain, 1.0f),
        controller(6, NoteEvent::cc_sustain, 0.0f)},
       {described(breath), described(breath), described(breath),
        described(controller(6, NoteEvent::cc_sustain, 0.0f))}},
      {"other events are refused",
       {breath, breath, breath, note_on(1, 60), note_on(2, 62), breath},
       {described(breath), described(breath), described(breath), "on 60@1"}},
      {"a queue of releases only refuses one more",
       {note_off(0, 1), note_off(0, 2), note_off(0, 3), note_off(0, 4), note_off(0, 5)},
       {"off 1@0", "off 2@0", "off 3@0", "off 4@0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EventQueue queue(4);
    for (const NoteEvent& event : c.pushed) queue.try_push(event);
    // Each push beyond the fourth costs one event, be it the newcomer or the one it displaces:
    // seven pushes count three dropped.
    EXPECT_EQ(queue.dropped(), c.pushed.size() - 4);
    std::vector<std::string> applied;
    // The stamps in the cases all lie below 8, so no event is moved to the last sample.
    queue.begin_block(8);
    for (std::uint32_t i = 0; i < 8; ++i) {
      while (const NoteEvent* event = queue.next_event_at(i)) applied.push_back(described(*event));
    }
    queue.end_block();
    EXPECT_EQ(applied, c.applied);
  }
}

}  // namespace
