/*
 * Tests the handle logic without a widget, on three levels: nearest_handle() as a plain hit test,
 * drag_handles() as a state machine that turns input events into handle events, and
 * handle_gestures(), which also publishes parameter messages through a shell. Two drivers feed in
 * the events. They keep the state between calls and stamp events with a time that moves only when
 * a test advances it, so double clicks can be timed exactly.
 */
#include "faceplate/widgets/drag_handles.hpp"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <limits>
#include <vector>

#include "graph_fx.hpp"

namespace faceplate {
namespace {

using guikit::Cursor;
using guikit::Event;
using guikit::Point;
using Kind = HandleEvent::Kind;
using namespace std::chrono_literals;

// Covers x 100..300 and y 100..200. Several cases place handles or pointers just above y 100 to
// test this edge.
const guikit::Rectangle k_handles_bounds{100, 100, 200, 100};

// Drives drag_handles over a fixed set of points with events at a hand-set time.
struct Driver {
  explicit Driver(std::vector<Point> p) : points(std::move(p)) {}
  std::vector<Point> points;
  HandleDragState state;
  guikit::Instant now = guikit::Instant{} + 1h;

  std::optional<HandleEvent> send(Event e, Cursor c) {
    // The time travels with the event. Presses sent without advancing `now` happen at the same
    // instant.
    e.time = now;
    return drag_handles(state, e, c, k_handles_bounds, points);
  }
  std::optional<HandleEvent> move(Point p) {
    return send(Event::cursor_moved(p), Cursor::available(p));
  }
  std::optional<HandleEvent> press(Point p) {
    return send(Event::button_pressed(), Cursor::available(p));
  }
  // Takes a cursor and not a point, because a release may come when the pointer has no position.
  std::optional<HandleEvent> release(Cursor c) { return send(Event::button_released(), c); }
};

TEST(DragHandles, HitTestTakesTheNearestWithinTenPixelsAndTheLowerIndexOnATie) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    Point pointer;
    std::optional<std::size_t> hit;
  };
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  // The reach includes its limit: 10 pixels hit and 10.01 miss. The diagonal 7, 7 is 9.9 away. In
  // the tie listed out of order the distances are 15, 5 and 5, so index 1 wins over index 2. A
  // distance to a NaN point compares as false, so that handle drops out and does not hide the next
  // one.
  const Case cases[] = {
      {"exactly ten pixels away", {{150, 150}}, {160, 150}, 0},
      {"just beyond ten pixels", {{150, 150}}, {160.01f, 150}, std::nullopt},
      {"diagonal within reach", {{150, 150}}, {157, 157}, 0},
      {"nearest of two", {{150, 150}, {156, 150}}, {155, 150}, 1},
      {"tie goes to the lower index", {{150, 150}, {160, 150}}, {155, 150}, 0},
      {"tie with the later handle listed first",
       {{170, 150}, {160, 150}, {150, 150}},
       {155, 150},
       1},
      {"no handles", {}, {150, 150}, std::nullopt},
      {"a NaN handle is never hit", {{nan, 150}, {152, 150}}, {150, 150}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearest_handle(c.points, c.pointer), c.hit);
  }
}

TEST(DragHandles, PressDragAndReleaseFormOneGesture) {
  Driver d({{150, 150}, {250, 150}});
  // The press is 2.8 pixels from handle 1, so it need not be exact to take hold.
  const auto pressed = d.press({252, 148});
  ASSERT_TRUE(pressed);
  EXPECT_EQ(pressed->kind, Kind::Pressed);
  EXPECT_EQ(pressed->index, 1u);
  EXPECT_EQ(d.state.dragging, 1u);

  // Moves report the pointer even far outside the widget.
  const auto dragged = d.move({600, -40});
  ASSERT_TRUE(dragged);
  EXPECT_EQ(dragged->kind, Kind::Dragged);
  EXPECT_EQ(dragged->index, 1u);
  // The position is passed on as it is, not clamped to the bounds. Keeping values in range is left
  // to whoever uses the event.
  EXPECT_EQ(dragged->position, (Point{600, -40}));

  const auto released = d.release(Cursor::available({600, -40}));
  ASSERT_TRUE(released);
  EXPECT_EQ(released->kind, Kind::Released);
  EXPECT_EQ(released->index, 1u);
  EXPECT_FALSE(d.state.dragging);
  // A second release finds no drag and yields nothing, so a gesture cannot end twice.
  EXPECT_FALSE(d.release(Cursor::available({600, -40})));
}

TEST(DragHandles, ReleaseWithoutAPointerPositionStillEndsTheDrag) {
  Driver d({{150, 150}});
  ASSERT_TRUE(d.press({150, 150}));
  // Were the drag kept because the position is missing, the handle would stay stuck to the pointer
  // after the button is up.
  const auto released = d.release(Cursor::unavailable());
  ASSERT_TRUE(released);
  EXPECT_EQ(released->kind, Kind::Released);
  EXPECT_FALSE(d.state.dragging);
  // The handle no longer follows the pointer.
  const auto after = d.move({160, 150});
  ASSERT_TRUE(after);
  // The same move would be reported as Dragged if the drag were still on. At exactly 10 pixels it
  // is a hover.
  EXPECT_EQ(after->kind, Kind::HoverChanged);
}

TEST(DragHandles, PressesThatMissRecordNothing) {
  struct Case {
    const char* name;
    Point handle;
    Point pointer;
  };
  // The last two pointers are within reach of their handles, 2 and 4.5 pixels away, but lie above
  // y 100. It is the bounds check that refuses them, not the distance.
  const Case cases[] = {
      {"away from every handle", {150, 150}, {200, 150}},
      // A handle drawn above the plot reaches outside the widget: a press on a neighbouring
      // control must not grab it.
      {"on a handle outside the bounds", {150, 95}, {150, 93}},
      {"on a handle, pointer just outside the bounds", {150, 104}, {150, 99.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver d({c.handle});
    EXPECT_FALSE(d.press(c.pointer));
    EXPECT_FALSE(d.state.dragging);
    // A miss must not be remembered as a click, or the next press on a handle could pass for a
    // double click.
    EXPECT_FALSE(d.state.last_click);
  }
  Driver d({{150, 150}});
  // Without a pointer position there is nothing to hit, and the right button does not drag.
  EXPECT_FALSE(d.send(Event::button_pressed(), Cursor::unavailable()));
  EXPECT_FALSE(
      d.send(Event::button_pressed(guikit::MouseButton::Right), Cursor::available({150, 150})));
  EXPECT_FALSE(d.state.dragging);
}

TEST(DragHandles, DoubleClickResetsWithoutDraggingAndAThirdQuickPressDrags) {
  Driver d({{150, 150}});
  const auto first = d.press({150, 150});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, Kind::Pressed);
  ASSERT_TRUE(d.release(Cursor::available({150, 150})));

  d.now += 120ms;
  // 120 ms later and about 2 pixels away: near enough in time and place to pair with the first
  // press.
  const auto second = d.press({152, 151});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->kind, Kind::DoubleClicked);
  EXPECT_FALSE(d.state.dragging);
  // The double click started no drag, so its release has nothing to end.
  EXPECT_FALSE(d.release(Cursor::available({152, 151})));

  d.now += 120ms;
  const auto third = d.press({151, 150});
  ASSERT_TRUE(third);
  // The double click uses up the pair. If it counted as a first click in turn, this press would be
  // a second reset and the handle could not be dragged.
  EXPECT_EQ(third->kind, Kind::Pressed);
  EXPECT_EQ(d.state.dragging, 0u);
}

TEST(DragHandles, SlowOrDistantSecondPressIsAnotherDrag) {
  struct Case {
    const char* name;
    std::chrono::milliseconds later;
    Point second;
  };
  // Each row breaks one condition and keeps the other. Six pixels is still within reach of the
  // handle, so the second press hits it but is too far from the first press to pair with it.
  const Case cases[] = {
      {"too late", 301ms, {150, 150}},
      {"six pixels away", 100ms, {156, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver d({{150, 150}});
    ASSERT_TRUE(d.press({150, 150}));
    ASSERT_TRUE(d.release(Cursor::available({150, 150})));
    d.now += c.later;
    const auto again = d.press(c.second);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, Kind::Pressed);
  }
}

TEST(DragHandles, HoverChangesOnlyWhenTheHoveredHandleChanges) {
  Driver d({{150, 150}, {250, 150}, {150, 95}});
  struct Step {
    Point pointer;
    bool changed;
    std::optional<std::size_t> hovered;
  };
  // The order matters: each step starts from the hover that the step before left behind. Moving
  // straight from handle 0 to handle 1 gives one change, not a leave and an enter. The last
  // pointer is one pixel from handle 2 but above the bounds.
  const Step steps[] = {
      {{200, 150}, false, std::nullopt},  // nothing near
      {{148, 150}, true, 0},              // onto handle 0
      {{152, 152}, false, 0},             // still handle 0
      {{248, 150}, true, 1},              // straight to handle 1
      {{200, 150}, true, std::nullopt},   // off every handle
      {{150, 96}, false, std::nullopt},   // handle 2 lies outside the bounds
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.pointer.x << "," << s.pointer.y);
    const auto result = d.move(s.pointer);
    EXPECT_EQ(result.has_value(), s.changed);
    if (result) {
      EXPECT_EQ(result->kind, Kind::HoverChanged);
    }
    // The stored hover is checked even when no event is reported, so the state cannot drift
    // unnoticed.
    EXPECT_EQ(d.state.hovered, s.hovered);
  }
}

TEST(DragHandles, AFingerDragsLikeTheLeftButton) {
  struct Case {
    const char* name;
    guikit::EventKind end;
  };
  // A lost touch ends the drag just as a lifted one does; otherwise the gesture would stay open.
  const Case cases[] = {
      {"lifted", guikit::EventKind::FingerLifted},
      {"lost", guikit::EventKind::FingerLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver d({{150, 150}});
    // The finger's own position counts, whatever the mouse pointer does.
    const auto pressed = d.send(Event::finger_pressed(1, {151, 150}), Cursor::unavailable());
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->kind, Kind::Pressed);
    EXPECT_EQ(pressed->position, (Point{151, 150}));
    const auto dragged = d.send(Event::finger_moved(1, {190, 130}), Cursor::unavailable());
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->kind, Kind::Dragged);
    EXPECT_EQ(dragged->position, (Point{190, 130}));
    const auto ended = d.send(Event::touch(c.end, 1, {190, 130}), Cursor::unavailable());
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->kind, Kind::Released);
    // Without a drag a finger moving over a handle hovers nothing.
    EXPECT_FALSE(d.send(Event::finger_moved(1, {150, 150}), Cursor::unavailable()));
    // A finger has no resting position over the window, so a hover set by it would have nothing to
    // end it.
    EXPECT_FALSE(d.state.hovered);
  }
}

TEST(DragHandles, LeavingTheWindowEndsTheHoverButNotADrag) {
  Driver d({{150, 150}});
  ASSERT_TRUE(d.move({150, 150}));
  const auto left = d.send(Event::simple(guikit::EventKind::CursorLeft), Cursor::unavailable());
  ASSERT_TRUE(left);
  EXPECT_EQ(left->kind, Kind::HoverChanged);
  EXPECT_FALSE(d.state.hovered);
  // The hover is already gone, so leaving again reports no change and causes no needless redraw.
  EXPECT_FALSE(d.send(Event::simple(guikit::EventKind::CursorLeft), Cursor::unavailable()));

  ASSERT_TRUE(d.press({150, 150}));
  // Leaving in a drag reports nothing and keeps the index; the drag waits for its release.
  EXPECT_FALSE(d.send(Event::simple(guikit::EventKind::CursorLeft), Cursor::available({150, 150})));
  EXPECT_EQ(d.state.dragging, 0u);
}

// Runs handle_gestures over two handles on a fresh shell per event; `params` may be swapped
// between events, as a view rebuilt mid-drag hands over other parameters.
struct GestureDriver {
  std::vector<Point> points{{150, 150}, {250, 150}};
  // Matched to `points` by index, so both lists need the same length and order.
  std::vector<HandleParams> params;
  HandleGestureState state;
  guikit::Instant now = guikit::Instant{} + 1h;

  struct Step {
    std::optional<HandleEvent> result;
    std::vector<testing::Gesture> gestures;
    bool captured = false;
    bool redraw = false;
  };
  Step send(Event e, Cursor c) {
    e.time = now;
    std::vector<std::any> messages;
    guikit::Platform platform;
    // The shell appends to `messages`, and a new one per event means that capture and redraw flags
    // belong to this event alone.
    guikit::Shell shell(messages, platform, now);
    Step step;
    step.result = handle_gestures(state, e, c, k_handles_bounds, points, params, shell);
    for (const std::any& m : messages) {
      // The cast throws if something other than a ParamMessage was published, which fails the
      // test.
      const ParamMessage& pm = std::any_cast<const ParamMessage&>(m);
      // Resets publish a Set only off the default; the steps around it are what counts here.
      if (pm.kind != ParamMessage::Kind::Set) step.gestures.push_back({pm.kind, pm.param.get()});
    }
    step.captured = shell.is_event_captured();
    step.redraw = shell.redraw_requested();
    return step;
  }
  Step press(Point p) { return send(Event::button_pressed(), Cursor::available(p)); }
  Step move(Point p) { return send(Event::cursor_moved(p), Cursor::available(p)); }
  Step release() { return send(Event::button_released(), Cursor::unavailable()); }
};

// Two handles: a low shelf (frequency and gain) and the high cut (frequency only).
class HandleGestures : public ::testing::Test {
 protected:
  // The null second parameter marks a handle without a vertical value; gestures must pass over it.
  void SetUp() override { d.params = {{&eq.lfreq, &eq.lgain}, {&eq.hcut, nullptr}}; }
  sigwork::FxParams fx = testing::init_fx_params();
  // Refers into `fx`, which has to be declared first because members are initialised in this
  // order. `d` holds pointers into the same object.
  sigwork::EqParams& eq = fx.eq;
  GestureDriver d;
};

TEST_F(HandleGestures, ReleaseEndsWhatThePressBeganWhateverTheHandlesBecameMeanwhile) {
  const auto pressed = d.press({250, 150});
  ASSERT_TRUE(pressed.result);
  EXPECT_EQ(pressed.result->kind, Kind::Pressed);
  EXPECT_EQ(pressed.gestures, (std::vector{testing::begin(eq.hcut)}));
  EXPECT_TRUE(pressed.captured);
  // The press stores the handle's parameters in the state. The later steps rely on this copy and
  // not on the list handed in with each event.
  EXPECT_EQ(d.state.params, (HandleParams{&eq.hcut, nullptr}));

  // The same index now stands for other parameters, and for two in place of one.
  d.params = {{&eq.mfreq, &eq.mgain}, {&eq.lcut, &eq.hgain}};
  const auto dragged = d.move({260, 150});
  ASSERT_TRUE(dragged.result);
  EXPECT_EQ(dragged.result->kind, Kind::Dragged);
  // send() drops Set messages, so an empty list means that the swap neither began nor ended a
  // gesture.
  EXPECT_TRUE(dragged.gestures.empty());
  EXPECT_TRUE(dragged.captured);
  EXPECT_EQ(d.state.params, (HandleParams{&eq.hcut, nullptr}));

  const auto released = d.release();
  ASSERT_TRUE(released.result);
  // Ends hcut, which the press began. Ending lcut and hgain would leave one gesture open and close
  // two that never started.
  EXPECT_EQ(released.gestures, (std::vector{testing::end(eq.hcut)}));
  EXPECT_TRUE(released.captured);
  // Cleared after the release, so no stale parameters remain for the next gesture.
  EXPECT_EQ(d.state.params, (HandleParams{}));
}

TEST_F(HandleGestures, DoubleClickResetsTheHandlesParametersAndHoverIsOnlyRedrawn) {
  const auto hover = d.move({151, 150});
  ASSERT_TRUE(hover.result);
  EXPECT_EQ(hover.result->kind, Kind::HoverChanged);
  EXPECT_TRUE(hover.gestures.empty());
  // A hover leaves the event to other widgets and only asks for a new frame.
  EXPECT_FALSE(hover.captured);
  EXPECT_TRUE(hover.redraw);

  ASSERT_TRUE(d.press({150, 150}).result);
  ASSERT_TRUE(d.release().result);
  d.now += 120ms;
  const auto second = d.press({150, 150});
  ASSERT_TRUE(second.result);
  EXPECT_EQ(second.result->kind, Kind::DoubleClicked);
  using testing::begin;
  using testing::end;
  // Each parameter gets its own complete begin and end, the frequency before the gain, so the
  // reset leaves nothing open.
  EXPECT_EQ(second.gestures,
            (std::vector{begin(eq.lfreq), end(eq.lfreq), begin(eq.lgain), end(eq.lgain)}));
  EXPECT_TRUE(second.captured);
  // No drag started: a release publishes nothing.
  EXPECT_FALSE(d.release().result);
}

}  // namespace
}  // namespace faceplate
