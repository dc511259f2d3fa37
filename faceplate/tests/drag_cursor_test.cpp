#include "faceplate/drag_cursor.hpp"

#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace faceplate {
namespace {

using guikit::CountingCursor;
using guikit::Point;
using guikit::ScreenPoint;
using guikit::Vector;

TEST(DragCursor, HiddenDragHidesOnceWarpsOnlyOnMovementAndMeasuresFromTheAnchor) {
  CountingCursor cursor;
  cursor.at = ScreenPoint{640, 360};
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
    bool refuse_position;
    bool refuse_hide;
    bool no_control;
  };
  const Case cases[] = {
      {"not asked to hide", false, false, false, false},
      {"position query fails", true, true, false, false},
      {"platform refuses to hide", true, false, true, false},
      {"no cursor control", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingCursor cursor;
    cursor.refuse_position = c.refuse_position;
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

TEST(DragCursor, AFailedPositionQueryInAControlGivesAVisibleDrag) {
  testing::WidgetFixture<ParamMessage> f([] { return guikit::Element<ParamMessage>(DragProbe()); },
                                         {20, 20, 40, 40});
  f.cursor().refuse_position = true;
  f.press(30, 30);
  f.move(40, 35);
  f.release();
  EXPECT_EQ(f.cursor().hides, 0);
  EXPECT_EQ(f.cursor().warps, 0);
  EXPECT_EQ(f.cursor().shows, 0);
}

}  // namespace
}  // namespace faceplate
