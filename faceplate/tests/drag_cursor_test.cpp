#include "faceplate/drag_cursor.hpp"

#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace faceplate {
namespace {

using guikit::CountingCursor;
using guikit::Point;
using guikit::ScreenPoint;
using guikit::Vector;

TEST(DragCursor, HiddenDragHidesOnceWarpsOnlyOnMovementAndMeasuresFromTheAnchor) {
  CountingCursor cursor;
  cursor.origin = ScreenPoint{540, 310};  // the press at (100, 50) is at (640, 360) on screen
  std::optional<DragCursor> drag = DragCursor::start(&cursor, {100, 50}, true);
  EXPECT_EQ(drag->mode(), DragCursor::Mode::Hidden);
  EXPECT_EQ(cursor.hides, 1);

  EXPECT_EQ(drag->delta({100, 50}), (Vector{0, 0}));
  EXPECT_EQ(cursor.warps, 0);  // an event without movement leaves the cursor alone

  cursor.at = ScreenPoint{700, 300};  // where the user moved it
  EXPECT_EQ(drag->delta({110, 47}), (Vector{10, -3}));
  EXPECT_EQ(cursor.warps, 1);
  EXPECT_EQ(cursor.at.x, 640);
  EXPECT_EQ(cursor.at.y, 360);
  // The window reports the pointer back at the anchor: fresh movement is measured from it.
  EXPECT_EQ(drag->delta({95, 50}), (Vector{-5, 0}));
  EXPECT_EQ(cursor.warps, 2);

  EXPECT_EQ(cursor.shows, 0);
  drag.reset();
  EXPECT_EQ(cursor.shows, 1);
  EXPECT_EQ(cursor.hides, 1);
}

TEST(DragCursor, VisibleDragsMeasureBetweenEventsAndNeverTouchTheCursor) {
  struct Case {
    const char* name;
    bool hide;
    bool refuse_screen_point;
    bool refuse_hide;
    bool no_control;
  };
  const Case cases[] = {
      {"not asked to hide", false, false, false, false},
      {"the window's place cannot be read", true, true, false, false},
      {"platform refuses to hide", true, false, true, false},
      {"no cursor control", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingCursor cursor;
    cursor.refuse_screen_point = c.refuse_screen_point;
    cursor.refuse_hide = c.refuse_hide;
    {
      DragCursor drag = DragCursor::start(c.no_control ? nullptr : &cursor, {10, 10}, c.hide);
      EXPECT_EQ(drag.mode(), DragCursor::Mode::Visible);
      EXPECT_EQ(drag.delta({14, 7}), (Vector{4, -3}));
      EXPECT_EQ(drag.delta({15, 9}), (Vector{1, 2}));
    }
    EXPECT_EQ(cursor.hides, 0);
    EXPECT_EQ(cursor.shows, 0);
    EXPECT_EQ(cursor.warps, 0);
  }
}

TEST(DragCursor, ANewDragReplacingAHiddenOneShowsTheCursorOnce) {
  CountingCursor cursor;
  std::optional<DragCursor> drag = DragCursor::start(&cursor, {0, 0}, true);
  drag = DragCursor::start(&cursor, {5, 5}, true);
  EXPECT_EQ(cursor.hides, 2);
  EXPECT_EQ(cursor.shows, 1);
  drag.reset();
  EXPECT_EQ(cursor.shows, 2);
}

// A window system whose warps take effect only after the pointer events already queued, as
// X11's do. Every event carries the number of the last request the system had taken when it
// sent it; a warp is a request, and the system reports it as a motion to where it put the
// pointer. The pointer stops at the screen's edges.
class QueuedPointer final : public guikit::CursorControl {
 public:
  QueuedPointer(ScreenPoint window_origin, Point pointer)
      : origin_(window_origin), pointer_(on_screen(pointer)) {}

  bool hide() override { return true; }
  void show() override {}
  std::optional<ScreenPoint> screen_point(Point window_point) override {
    return on_screen(window_point);
  }
  void warp(ScreenPoint to) override {
    latest_warp_ = ++requests_;
    pointer_ = to;
    queue_.push_back({pointer_, requests_});
  }
  bool event_precedes_warp() const override { return handled_.request < latest_warp_; }

  // The user moves the pointer by (dx, dy) screen pixels; its event is queued.
  void move(int dx, int dy) {
    pointer_.x = std::clamp(pointer_.x + dx, 0, k_screen_width - 1);
    pointer_.y = std::clamp(pointer_.y + dy, 0, k_screen_height - 1);
    queue_.push_back({pointer_, requests_});
  }
  bool pending() const { return !queue_.empty(); }
  // Takes the next event to handle and gives its position in the window.
  Point next() {
    handled_ = queue_.front();
    queue_.pop_front();
    return {static_cast<float>(handled_.at.x - origin_.x),
            static_cast<float>(handled_.at.y - origin_.y)};
  }
  ScreenPoint pointer() const { return pointer_; }

 private:
  static constexpr int k_screen_width = 1920, k_screen_height = 1080;
  struct Queued {
    ScreenPoint at;
    int request = 0;
  };
  ScreenPoint on_screen(Point p) const {
    return {origin_.x + static_cast<int>(p.x), origin_.y + static_cast<int>(p.y)};
  }

  ScreenPoint origin_;
  ScreenPoint pointer_;
  std::deque<Queued> queue_;
  Queued handled_;
  int requests_ = 0;
  int latest_warp_ = 0;
};

TEST(DragCursor, HiddenDragCountsEveryPixelOnceHoweverTheEventsQueueAroundItsWarps) {
  // A user's move (none when both are 0), then how many queued events the window handles
  // (all: -1).
  struct Step {
    int dx, dy;
    int handle;
  };
  struct Case {
    const char* name;
    std::vector<Vector> before_press;  // moves made before the press is handled
    std::vector<Step> steps;
  };
  const std::vector<Step> ten_up(10, Step{0, -3, 0});
  const std::vector<Step> slow_past_the_edge(100, Step{0, -10, -1});
  const Case cases[] = {
      {"the press is handled after the pointer moved", {{0, -5}}, {{0, 0, -1}, {2, -4, -1}}},
      {"the pointer moved twice before the press is handled",
       {{0, -5}, {-3, 0}},
       {{0, 0, -1}, {0, 7, -1}}},
      {"ten moves queued ahead of the first warp", {}, ten_up},
      {"moves keep coming while warps are on their way",
       {},
       {{0, -3, 0}, {0, -3, 1}, {4, -3, 1}, {0, -3, 0}, {-6, 2, 1}, {0, -3, 2}, {1, 1, -1}}},
      {"the pointer comes back to the press point ahead of the warp",
       {},
       {{0, -6, 0}, {0, 6, -1}, {5, 0, 0}, {-5, 0, -1}}},
      {"a slow drag runs on past the screen's edge", {}, slow_past_the_edge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point press{100, 50};
    QueuedPointer window({300, 200}, press);
    const ScreenPoint press_on_screen = window.pointer();
    Vector moved{0, 0};
    for (const Vector v : c.before_press) {
      window.move(static_cast<int>(v.x), static_cast<int>(v.y));
      moved = moved + v;
    }
    DragCursor drag = DragCursor::start(&window, press, true);
    ASSERT_EQ(drag.mode(), DragCursor::Mode::Hidden);
    Vector counted{0, 0};
    // Handles the next queued event; false when none is left, or after so many that warps
    // must be answering each other's events without end.
    int events_left = 1000;
    const auto handle = [&] {
      if (!window.pending() || --events_left < 0) return false;
      counted = counted + drag.delta(window.next());
      return true;
    };
    for (const Step& s : c.steps) {
      if (s.dx != 0 || s.dy != 0) window.move(s.dx, s.dy);
      moved = moved + Vector{static_cast<float>(s.dx), static_cast<float>(s.dy)};
      int handled = 0;
      while ((s.handle < 0 || handled < s.handle) && handle()) ++handled;
    }
    while (handle()) {
    }
    EXPECT_FALSE(window.pending());
    EXPECT_EQ(counted, moved);
    EXPECT_EQ(window.pointer().x, press_on_screen.x);
    EXPECT_EQ(window.pointer().y, press_on_screen.y);
  }
}

// A control that runs a hidden drag from press to release, as a knob does.
struct ProbeState {
  std::optional<DragCursor> drag;
};

class DragProbe final : public guikit::Widget {
 public:
  guikit::Sizing size() const override {
    return {guikit::Length::fixed(40), guikit::Length::fixed(40)};
  }
  guikit::Node layout(guikit::Tree&, const guikit::Limits&) override {
    return guikit::Node({40, 40});
  }
  void draw(const guikit::Tree&, guikit::Renderer&, const guikit::DrawStyle&, guikit::Layout,
            guikit::Cursor, const guikit::Rectangle&) const override {}
  guikit::TreeTag tag() const override { return guikit::TreeTag::of<ProbeState>(); }
  guikit::TreeState state() const override { return guikit::TreeState::make<ProbeState>(); }
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) override {
    ProbeState& s = tree.get<ProbeState>();
    if (event.is_left_press() && cursor.is_over(layout.bounds())) {
      s.drag = DragCursor::start(shell.cursor(), cursor.position(), true);
      shell.capture_event();
    } else if (event.kind == guikit::EventKind::CursorMoved && s.drag) {
      s.drag->delta(event.position);
    } else if (event.is_left_release()) {
      s.drag.reset();
    }
  }
};

TEST(DragCursor, HiddenDragShowsExactlyOnceWhetherItEndsOrItsControlIsRemoved) {
  struct Case {
    const char* name;
    bool remove;
  };
  const Case cases[] = {{"released", false}, {"removed in mid-drag", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WidgetFixture<ParamMessage> f(
        [] { return guikit::Element<ParamMessage>(DragProbe()); }, {20, 20, 40, 40});
    f.press(30, 30);
    EXPECT_TRUE(f.captured());
    EXPECT_EQ(f.cursor().hides, 1);
    f.move(30, 30);
    EXPECT_EQ(f.cursor().warps, 0);
    f.move(34, 30);
    EXPECT_EQ(f.cursor().warps, 1);
    if (c.remove) {
      f.remove_element();
    } else {
      f.release();
    }
    EXPECT_EQ(f.cursor().shows, 1);
    f.release();
    f.move(10, 10);
    EXPECT_EQ(f.cursor().shows, 1);
    EXPECT_EQ(f.cursor().hides, 1);
  }
}

TEST(DragCursor, AnUnreadableWindowPlaceInAControlGivesAVisibleDrag) {
  testing::WidgetFixture<ParamMessage> f([] { return guikit::Element<ParamMessage>(DragProbe()); },
                                         {20, 20, 40, 40});
  f.cursor().refuse_screen_point = true;
  f.press(30, 30);
  f.move(40, 35);
  f.release();
  EXPECT_EQ(f.cursor().hides, 0);
  EXPECT_EQ(f.cursor().warps, 0);
  EXPECT_EQ(f.cursor().shows, 0);
}

}  // namespace
}  // namespace faceplate
