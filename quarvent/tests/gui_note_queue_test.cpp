/*
 * Checks the path by which the editor's key presses reach the audio side: events packed into one
 * word each, a locked queue that the audio side only tries to drain, and the set of held notes
 * that travels with the queue. A drain that finds the lock taken returns false and leaves the
 * events in place, so they come out later in the order they were pushed. Growth of the list must
 * happen in a push, because draining and changing the held set may not allocate.
 */
#include "quarvent/gui_note_queue.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/allocation_counter.hpp"

namespace quarvent {
namespace {

// Collects one drain's events. The drained flag tells an empty queue (true) from a lock that was
// taken (false), as both give an empty list.
std::vector<GuiNoteEvent> drain(GuiNoteQueue& queue, bool* drained = nullptr) {
  std::vector<GuiNoteEvent> out;
  out.reserve(GuiNoteQueue::k_initial_capacity);
  const bool ok = queue.try_drain([&](GuiNoteEvent e) { out.push_back(e); });
  if (drained) *drained = ok;
  return out;
}

TEST(GuiNoteEvent, WordLayout) {
  const GuiNoteEvent press = GuiNoteEvent::press(60);
  // The note is in bits 8 to 15 (60 is 0x3C) and the low byte is 0 for a press, 1 for a release. A
  // press without a velocity gets 0.7.
  EXPECT_EQ(press.word(), 0x3F333333'00003C00u);  // 0.7f in the high half
  EXPECT_FALSE(press.is_release());
  EXPECT_EQ(press.velocity(), 0.7f);
  const GuiNoteEvent release = GuiNoteEvent::release(61);
  EXPECT_EQ(release.word(), 0x3D01u);
  EXPECT_TRUE(release.is_release());
  EXPECT_EQ(release.note(), 61);
}

TEST(GuiNoteQueue, DrainsEveryEventInOrderAndEmpties) {
  GuiNoteQueue queue;
  queue.push(GuiNoteEvent::press(60));
  queue.push(GuiNoteEvent::release(60));
  queue.push(GuiNoteEvent::press(64, 1.0f));
  bool drained = false;
  const auto events = drain(queue, &drained);
  EXPECT_TRUE(drained);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], GuiNoteEvent::press(60));
  EXPECT_EQ(events[1], GuiNoteEvent::release(60));
  EXPECT_EQ(events[2], GuiNoteEvent::press(64, 1.0f));
  EXPECT_EQ(queue.pending(), 0u);
  EXPECT_TRUE(drain(queue).empty());
}

TEST(GuiNoteQueue, AHeldLockLeavesTheEventsForTheNextDrain) {
  GuiNoteQueue queue;
  queue.push(GuiNoteEvent::press(60));
  {
    // While this guard lives a drain must fail; the closing brace frees the lock for the drain
    // that follows.
    const auto guard = queue.hold();
    queue.push_locked(guard, GuiNoteEvent::release(60));
    bool drained = true;
    EXPECT_TRUE(drain(queue, &drained).empty());
    EXPECT_FALSE(drained);
  }
  const auto events = drain(queue);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], GuiNoteEvent::release(60));
}

TEST(GuiNoteQueue, TheAudioSideNeverAllocates) {
  GuiNoteQueue queue;
  {
    test_support::AllocationCounter counter;
    for (int i = 0; i < 64; ++i) queue.push(GuiNoteEvent::press(static_cast<std::uint8_t>(i)));
    EXPECT_EQ(counter.count(), 0u) << "room for 64 events from the start";
  }
  {
    test_support::AllocationCounter counter;
    queue.push(GuiNoteEvent::press(100));
    EXPECT_GE(counter.count(), 1u) << "the 65th event grows the list, on the editor's side";
  }
  test_support::AllocationCounter counter;
  int seen = 0;
  for (int round = 0; round < 3; ++round) {
    // The first round takes all 65 events and the other two find an empty queue, so both cases are
    // inside the allocation count.
    queue.try_drain([&](GuiNoteEvent) { ++seen; });
    queue.held().set(static_cast<std::uint8_t>(round));
    queue.held().clear(static_cast<std::uint8_t>(round));
  }
  EXPECT_EQ(seen, 65);
  EXPECT_EQ(counter.count(), 0u);
  // The storage stays with the queue: refilling it allocates nothing.
  for (int i = 0; i < 65; ++i) queue.push(GuiNoteEvent::release(1));
  EXPECT_EQ(counter.count(), 0u);
}

TEST(GuiNoteQueue, NothingIsLostWhileBothSidesRun) {
  GuiNoteQueue queue;
  constexpr int k_events = 5000;
  std::thread editor([&] {
    for (int i = 0; i < k_events; ++i) {
      // The velocity carries the sequence number, since the note wraps at 128. Whole numbers this
      // small are exact in a float, so the cast back gives i again.
      queue.push(GuiNoteEvent::press(static_cast<std::uint8_t>(i % 128), static_cast<float>(i)));
    }
  });
  std::vector<int> seen;
  seen.reserve(k_events);
  while (static_cast<int>(seen.size()) < k_events) {
    // A try that meets the editor's push just fails, and the loop tries again until all events are
    // in.
    queue.try_drain([&](GuiNoteEvent e) { seen.push_back(static_cast<int>(e.velocity())); });
  }
  editor.join();
  for (int i = 0; i < k_events; ++i) ASSERT_EQ(seen[i], i);
}

TEST(HeldKeySet, FlagsFollowSetAndClear) {
  HeldKeySet held;
  // Both ends of the note range and the two notes around its middle.
  for (int n : {0, 63, 64, 127}) held.set(static_cast<std::uint8_t>(n));
  held.set(200);  // not a note: ignored
  auto flags = held.to_flags();
  for (int n = 0; n < 128; ++n) {
    EXPECT_EQ(flags[n], n == 0 || n == 63 || n == 64 || n == 127) << "note " << n;
  }
  held.clear(63);
  held.clear(64);
  // The flags are read anew after the clears; neighbours 63 and 64 go while 0 and 127 must stay.
  flags = held.to_flags();
  EXPECT_TRUE(flags[0]);
  EXPECT_FALSE(flags[63]);
  EXPECT_FALSE(flags[64]);
  EXPECT_TRUE(flags[127]);
  held.clear_all();
  for (bool f : held.to_flags()) EXPECT_FALSE(f);
}

}  // namespace
}  // namespace quarvent
