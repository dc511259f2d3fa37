// The modulation page through the editor's update: source drags and clicks onto targets,
// selection, slot rows' messages and the page's event filter, on a real plug-in's
// parameters with a recording GUI context and a hand-driven clock.
#include "editor_fixture.hpp"

#include "editor/event_filters.hpp"

#include <gtest/gtest.h>

#include <faceplate/modulation/mod_sources.hpp>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quarvent::editor::wrap_mod_page_message;
using quarvent::editor::testing::EditorFixture;
namespace m = faceplate::mod_page;
using Call = sigwork::testing::RecordingGuiContext::Call;

// Sources and targets by number, as the page's messages carry them and the src and dst parameters
// index them. In the page's state 255 stands for none, and target 0 is an unrouted slot.
constexpr std::uint8_t k_mod_wheel = 6;
constexpr std::uint8_t k_lfo1 = 2;
constexpr std::uint8_t k_filter_cutoff = 3;
constexpr std::uint8_t k_filter_res = 4;

// Goes straight to the editor's update without any widget, so a test must itself send the cursor
// and hover messages that a real drag would produce.
void send(EditorFixture& f, faceplate::ModPageMessage msg) {
  f.send(wrap_mod_page_message(std::move(msg)));
}

// The parameter and value of every set, in order.
struct Set {
  plugkit::Param* param;
  double value;
  friend bool operator==(const Set&, const Set&) = default;
};
// The context's log grows over the whole test and also holds begin and end entries, skipped here.
// Clear it before a step whose writes are to be seen alone.
std::vector<Set> sets(EditorFixture& f) {
  std::vector<Set> out;
  for (const auto& c : f.context->calls)
    if (c.call == Call::set) out.push_back({c.param, c.value});
  return out;
}

sigwork::ModSlotParams& slot(EditorFixture& f, int i) {
  return f.params().mod.slots[i];
}

// The order matters: the release acts on whichever target is hovered at that moment, and the final
// unhover leaves none behind for a later release. A second drop starts with the cursor already at
// 300, 200, so its release has travelled nowhere, yet the hovered target makes it a drop and not a
// click.
void drop(EditorFixture& f, std::uint8_t source, std::uint8_t target) {
  send(f, m::GrabSource{source});
  send(f, m::CursorMoved{300, 200});
  send(f, m::HoverTarget{target});
  send(f, m::MouseReleased{});
  send(f, m::UnhoverTarget{target});
}

TEST(ModPage, DroppingASourceOnAFreeKnobRoutesItInTheFreeSlot) {
  EditorFixture f;
  drop(f, k_mod_wheel, k_filter_cutoff);
  sigwork::ModSlotParams& s2 = slot(f, 1);
  EXPECT_EQ(sets(f), (std::vector<Set>{{&s2.src, s2.src.preview_normalized(k_mod_wheel)},
                                       {&s2.dst, s2.dst.preview_normalized(k_filter_cutoff)},
                                       {&s2.amt, s2.amt.preview_normalized(0.5f)}}));
  // Each write is a whole gesture.
  ASSERT_EQ(f.context->calls.size(), 9u);
  // Three parameters at begin, set and end make the 9 calls; entries 0 to 2 are the source's
  // gesture.
  EXPECT_EQ(f.context->calls[0].call, Call::begin);
  EXPECT_EQ(f.context->calls[2].call, Call::end);
  EXPECT_EQ(f.gui->mod_page().dragging, 255);

  // The same drop again writes nothing and outlines the knob for 3 s.
  f.context->calls.clear();
  drop(f, k_mod_wheel, k_filter_cutoff);
  EXPECT_TRUE(f.context->calls.empty());
  EXPECT_EQ(f.gui->mod_page().highlight_target, k_filter_cutoff);
  EXPECT_EQ(f.gui->mod_page().highlight_expires, f.clock.now() + 3s);

  // Both slots routed: the notice, nothing written.
  drop(f, k_lfo1, k_filter_res);
  // Slot 1 was in use from the start and slot 2 since the first drop, so this new pair has nowhere
  // to go.
  EXPECT_TRUE(f.context->calls.empty());
  const faceplate::ModPageState& page = f.gui->mod_page();
  EXPECT_EQ(page.notice, "All 2 slots are in use: clear one first");
  EXPECT_TRUE(page.notice_is_error);
  EXPECT_FALSE(page.notice_offers_mod_page);
  EXPECT_EQ(page.notice_expires, f.clock.now() + 4s);
}

TEST(ModPage, ChipPressAndReleaseCloseTogetherTogglesTheSelection) {
  struct Case {
    const char* name;
    float release_dx;
    std::uint8_t selected_before;
    std::uint8_t selected_after;
  };
  const Case cases[] = {
      {"release on the spot selects", 0, 255, k_mod_wheel},
      {"4 px away still a click", 4, 255, k_mod_wheel},
      {"on the selected chip deselects", 3, k_mod_wheel, 255},
      {"another source's chip selects it", 0, k_lfo1, k_mod_wheel},
      {"5 px away off every knob changes nothing", 5, 255, 255},
      {"5 px away keeps a selection", 5, k_mod_wheel, k_mod_wheel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    if (c.selected_before != 255) {
      send(f, m::GrabSource{c.selected_before});
      send(f, m::MouseReleased{});
    }
    // The cursor is placed before the grab because the distance is measured from the press. With
    // release_dx 4 the release is at 104, 50 and toggles the chip; with 5 it is at 105, 50, a drag
    // that ends over no target.
    send(f, m::CursorMoved{100, 50});
    send(f, m::GrabSource{k_mod_wheel});
    EXPECT_EQ(f.gui->mod_page().dragging, k_mod_wheel);
    send(f, m::CursorMoved{100 + c.release_dx, 50});
    send(f, m::MouseReleased{});
    EXPECT_EQ(f.gui->mod_page().selected, c.selected_after);
    EXPECT_EQ(f.gui->mod_page().dragging, 255);
    EXPECT_TRUE(f.context->calls.empty());
  }
}

TEST(ModPage, EscapeEndsADragFirstAndTheSelectionNext) {
  EditorFixture f;
  send(f, m::GrabSource{k_mod_wheel});
  send(f, m::MouseReleased{});
  ASSERT_EQ(f.gui->mod_page().selected, k_mod_wheel);
  // Puts a drag on top of the selection, so the first Escape has two things it could end.
  send(f, m::GrabSource{k_mod_wheel});
  send(f, m::Escape{});
  EXPECT_EQ(f.gui->mod_page().dragging, 255);
  EXPECT_EQ(f.gui->mod_page().selected, k_mod_wheel);
  // The release after an ended drag is not a click.
  send(f, m::MouseReleased{});
  // The cursor has not moved since the grab, so a release that still counted would have toggled
  // Mod wheel off and left 255 here.
  EXPECT_EQ(f.gui->mod_page().selected, k_mod_wheel);
  send(f, m::Escape{});
  EXPECT_EQ(f.gui->mod_page().selected, 255);
  // A drag cancelled by the pointer leaving the window ends the same way.
  send(f, m::GrabSource{k_lfo1});
  send(f, m::CancelDrag{});
  send(f, m::MouseReleased{});
  EXPECT_EQ(f.gui->mod_page().selected, 255);
}

TEST(ModPage, ClickTargetRemovesTheSelectedSourcesRouteOrAddsIt) {
  EditorFixture f;
  drop(f, k_mod_wheel, k_filter_cutoff);  // slot 2: Mod wheel -> Filter Cutoff at 0.5
  sigwork::ModSlotParams& s2 = slot(f, 1);
  f.context->calls.clear();

  send(f, m::ClickTarget{k_filter_cutoff});  // nothing selected
  EXPECT_TRUE(f.context->calls.empty());

  send(f, m::GrabSource{k_mod_wheel});
  send(f, m::MouseReleased{});  // selects Mod wheel
  send(f, m::ClickTarget{k_filter_cutoff});
  // Removing a route writes the target alone; a target of 0 is enough to free the slot, while its
  // source and amount stay, as the next two checks read.
  EXPECT_EQ(sets(f), (std::vector<Set>{{&s2.dst, 0.0}}));
  EXPECT_EQ(s2.route().source, sigwork::ModSource::ModWheel);
  EXPECT_FLOAT_EQ(s2.route().amount, 0.5f);

  // Clicked again, the now free slot gets the route back.
  f.context->calls.clear();
  // Mod wheel is still selected, since clicking a target does not end the selection. The three
  // writes are source, target and amount, as for a drop.
  send(f, m::ClickTarget{k_filter_cutoff});
  EXPECT_EQ(sets(f).size(), 3u);
  EXPECT_EQ(s2.route().target, sigwork::ModDestination::FxFilterCutoff);
}

TEST(ModPage, AddRouteTakesTheFirstFreePairAtAmountZero) {
  EditorFixture f;
  sigwork::ModSlotParams& s1 = slot(f, 0);
  sigwork::ModSlotParams& s2 = slot(f, 1);
  // Set on the parameters directly, so these two do not appear among the recorded calls. Slot 1
  // now holds the pair 6 and 1, which leaves 6 and 2 as the pair to take.
  s1.src.set_index(k_mod_wheel);
  s1.dst.set_index(1);
  send(f, m::AddRoute{});
  EXPECT_EQ(sets(f), (std::vector<Set>{{&s2.src, s2.src.preview_normalized(k_mod_wheel)},
                                       {&s2.dst, s2.dst.preview_normalized(2)},
                                       {&s2.amt, s2.amt.preview_normalized(0.0f)}}));
  EXPECT_FALSE(f.gui->mod_page().notice);
  EXPECT_FALSE(f.gui->mod_page().highlight_expires);
  // Both slots in use: nothing, and no notice.
  f.context->calls.clear();
  // The first AddRoute filled slot 2. Unlike a drop with no slot left, this request is refused
  // silently.
  send(f, m::AddRoute{});
  EXPECT_TRUE(f.context->calls.empty());
  EXPECT_FALSE(f.gui->mod_page().notice);
}

TEST(ModPage, ClearSlotAndHoverActOnlyOnSlotsZeroAndOne) {
  EditorFixture f;
  sigwork::ModSlotParams& s1 = slot(f, 0);
  // Index 2 is the first past the two slots and must be ignored before it reaches the slot array.
  send(f, m::ClearSlot{2});
  send(f, m::Hover{2});
  EXPECT_TRUE(f.context->calls.empty());
  EXPECT_FALSE(f.gui->mod_page().hovered_slot);
  send(f, m::ClearSlot{0});
  EXPECT_EQ(sets(f), (std::vector<Set>{{&s1.dst, 0.0}}));
  EXPECT_EQ(s1.route().source, sigwork::ModSource::PedalLatch);
  send(f, m::Hover{1});
  // Leaving row 0 after entering row 1 must not wipe the newer hover: an unhover counts when its
  // index is the one held.
  send(f, m::Unhover{0});
  EXPECT_EQ(f.gui->mod_page().hovered_slot, 1u);
  send(f, m::Unhover{1});
  EXPECT_FALSE(f.gui->mod_page().hovered_slot);
}

TEST(ModPage, UnhoverOfAnotherTargetOrSourceKeepsTheHover) {
  EditorFixture f;
  send(f, m::HoverTarget{k_filter_res});
  send(f, m::UnhoverTarget{k_filter_cutoff});
  EXPECT_EQ(f.gui->mod_page().hovered_target, k_filter_res);
  send(f, m::HoverSource{k_lfo1});
  send(f, m::UnhoverSource{k_mod_wheel});
  EXPECT_EQ(f.gui->mod_page().hovered_source, k_lfo1);
  send(f, m::UnhoverSource{k_lfo1});
  send(f, m::UnhoverTarget{k_filter_res});
  EXPECT_EQ(f.gui->mod_page().hovered_source, 255);
  EXPECT_EQ(f.gui->mod_page().hovered_target, 255);
}

TEST(ModPage, DismissNoticeRemovesTheSlotsFullNotice) {
  EditorFixture f;
  drop(f, k_mod_wheel, k_filter_cutoff);
  drop(f, k_lfo1, k_filter_res);
  // Without this check the test would pass even if no notice had been raised.
  ASSERT_TRUE(f.gui->mod_page().notice);
  send(f, m::DismissNotice{});
  EXPECT_FALSE(f.gui->mod_page().notice);
}

TEST(ModPageEventFilter, TurnsPointerAndEscapeIntoPageMessages) {
  struct Case {
    const char* name;
    guikit::Event event;
    // Position of the expected alternative in ModPageMessage, so reordering the variant's types
    // breaks this table. Empty means the filter ignores the event.
    std::optional<std::size_t> variant;
  };
  const Case cases[] = {
      {"Escape",
       guikit::Event::key_pressed(guikit::Key::named_key(guikit::NamedKey::Escape),
                                  guikit::PhysicalKey::Unidentified, "", {}),
       4},
      {"another key",
       guikit::Event::key_pressed(guikit::Key::character_key("a"), guikit::PhysicalKey::KeyA, "a",
                                  {}),
       std::nullopt},
      {"cursor moved", guikit::Event::cursor_moved({12.5f, 40}), 1},
      {"cursor left", guikit::Event::simple(guikit::EventKind::CursorLeft), 3},
      {"left release", guikit::Event::button_released(), 2},
      {"right release", guikit::Event::button_released(guikit::MouseButton::Right), std::nullopt},
      {"left press", guikit::Event::button_pressed(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<faceplate::ModPageMessage> msg =
        quarvent::editor::mod_page_event_filter(c.event);
    ASSERT_EQ(msg.has_value(), c.variant.has_value());
    if (!msg) continue;
    EXPECT_EQ(msg->index(), *c.variant);
    // Non-null for the cursor-moved row; its 12.5 shows that a fractional position is passed on
    // unrounded.
    if (const auto* moved = std::get_if<m::CursorMoved>(&*msg)) {
      EXPECT_EQ(moved->x, 12.5f);
      EXPECT_EQ(moved->y, 40.0f);
    }
  }
}

TEST(ModPageEventFilter, ReachesThePageWhateverWidgetCapturedTheEvent) {
  // A release over the slot row's pick list (which captures presses) still ends a drag.
  EditorFixture f;
  f.gui->update(quarvent::editor::select_page_message(quarvent::editor::k_fx_page));
  guikit::testing::Harness<quarvent::editor::EditorMessage> h(*f.gui, f.window);
  // Starts the drag without pressing a widget; the move and release then go through the runtime,
  // where the pick list could capture them.
  send(f, m::GrabSource{k_mod_wheel});
  h.move(200, 80);
  EXPECT_EQ(f.gui->mod_page().cursor.x, 200.0f);
  h.runtime.dispatch(guikit::Event::button_released());
  EXPECT_EQ(f.gui->mod_page().dragging, 255);
}

// Red, green and blue must each match within 0.05, which leaves room for blending; alpha is not
// compared.
bool near(guikit::Color a, guikit::Color b) {
  return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
}

TEST(ModPage, TheDraggedSourcesChipFollowsThePointerUntilTheDragEnds) {
  EditorFixture f;
  guikit::testing::Harness<quarvent::editor::EditorMessage> h(*f.gui, f.window);
  const guikit::Color wheel = faceplate::MOD_SOURCE_COLORS[k_mod_wheel];
  // Sets the press point from which the 141 px at the end are counted: 100 across and 100 up.
  h.move(300, 300);
  send(f, m::GrabSource{k_mod_wheel});
  h.move(400, 200);
  const guikit::Image image = h.render();
  // The chip's stripe, 4 wide, starts 12 right of and 8 below the pointer.
  EXPECT_TRUE(near(image.pixel(413, 219), wheel));
  // With the pointer at 400, 200 the stripe covers x from 412 to 416 and starts at y 208, so 410
  // lies just left of it and 206 just above.
  EXPECT_FALSE(near(image.pixel(410, 219), wheel));
  EXPECT_FALSE(near(image.pixel(413, 206), wheel));
  h.runtime.dispatch(guikit::Event::button_released());
  EXPECT_FALSE(near(h.render().pixel(413, 219), wheel));
  EXPECT_EQ(f.gui->mod_page().selected, 255);  // released 141 px from where it began
}

TEST(ModPage, WithASourceSelectedThePanelShowsItsChipWhichDeselectsWhenClicked) {
  EditorFixture f;
  f.send(quarvent::editor::select_page_message(quarvent::editor::k_fx_page));
  guikit::testing::Harness<quarvent::editor::EditorMessage> h(*f.gui, f.window);
  // A live notice gives way to the hint row.
  drop(f, k_lfo1, k_filter_cutoff);
  drop(f, k_mod_wheel, k_filter_res);
  ASSERT_TRUE(f.gui->mod_page().notice);
  send(f, m::GrabSource{k_mod_wheel});
  send(f, m::MouseReleased{});
  ASSERT_EQ(f.gui->mod_page().selected, k_mod_wheel);
  h.move(450, 300);
  const guikit::Color wheel = faceplate::MOD_SOURCE_COLORS[k_mod_wheel];
  EXPECT_TRUE(near(h.render().pixel(125, 64), wheel));
  h.click(150, 64);  // the chip: a press and release on the spot
  EXPECT_EQ(f.gui->mod_page().dragging, 255);
  EXPECT_EQ(f.gui->mod_page().selected, 255);
  EXPECT_FALSE(near(h.render().pixel(125, 64), wheel));
}

}  // namespace
