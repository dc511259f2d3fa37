/*
 * Drives the slider drag functions with hand-made pointers and checks the messages they queue and
 * the value the parameter ends up with. The fixture holds what the calls share: the drag state,
 * the message list, the parameter and a cursor that counts its calls. A press or drag only queues
 * messages; the parameter moves when apply() plays them back, so a test calls apply() before it
 * reads the value or sends a drag that should build on it.
 */
#include "faceplate/slider_drag.hpp"

#include "faceplate/param_message.hpp"
#include "presets/recording_gui_context.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace faceplate {
namespace {

using Kind = ParamMessage::Kind;

// A footage slider's parameter (plain 0..8, continuous) and the editor's side: every
// published message is applied at once, as the editor's update does after each event.
class SliderDragTest : public ::testing::Test {
 public:
  // Returns the messages in the order they were published. The list is emptied afterwards, so each
  // call yields only what was published since the last one. A message of another type would make
  // any_cast throw and fail the test.
  std::vector<ParamMessage> apply() {
    std::vector<ParamMessage> out;
    for (std::any& m : list) {
      out.push_back(std::any_cast<ParamMessage>(m));
      apply_param_message(context, out.back());
    }
    list.clear();
    return out;
  }
  // x stays at 50, so these pointers travel vertically only. `under` is given separately from y,
  // which lets a test tell a value taken from the pointer's place apart from one taken from its
  // travel.
  SliderPointer at(float y, float under, bool fine, bool hide = false) {
    return {{50.0f, y}, under, fine, hide};
  }
  void end_slider(bool skip) { end_slider_drag(state, 0.5f, skip); }
  void press_again() { press_slider(state, list, param, &cursor, at(10, 0.5f, false)); }

  plugkit::FloatParam param{"Slider", 4.0f, plugkit::FloatRange::linear(0.0f, 8.0f)};
  guikit::CountingCursor cursor;
  SliderState state;
  MessageList list;
  sigwork::testing::RecordingGuiContext context;
};

TEST_F(SliderDragTest, ShiftDragMovesOneTenthPerTrackLengthAndHandsOverWithoutAJump) {
  constexpr float k_track = 120.0f;
  // The pointer is over 0.3 of the track; Shift is held at the press.
  press_slider(state, list, param, &cursor, at(100, 0.3f, true));
  std::vector<ParamMessage> out = apply();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::Begin);
  EXPECT_FLOAT_EQ(param.normalized_value(), 0.5f);

  // One track length down on a track whose value rises upwards.
  drag_slider_value(state, list, param, &cursor, at(100 + k_track, 0.3f, true), k_track, -1.0f);
  // Fine travel is a tenth of the track fraction: 120 / 120 * 0.1 * -1 = -0.1, so 0.5 becomes 0.4.
  out = apply();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::Set);
  EXPECT_NEAR(param.normalized_value(), 0.4f, 1e-6f);

  // Shift released: the plain phase continues from 0.4, not from the pointer's 0.3 ...
  end_slider_drag(state, 0.3f, false);
  drag_slider_value(state, list, param, &cursor, at(100 + k_track, 0.3f, false), k_track, -1.0f);
  EXPECT_TRUE(apply().empty());
  EXPECT_NEAR(param.normalized_value(), 0.4f, 1e-6f);
  // ... and follows the pointer from there.
  drag_slider_value(state, list, param, &cursor, at(60, 0.45f, false), k_track, -1.0f);
  apply();
  // The plain phase keeps the gap between value and pointer from the hand-over: 0.4 - 0.3 = 0.1,
  // and 0.45 + 0.1 = 0.55.
  EXPECT_NEAR(param.normalized_value(), 0.55f, 1e-6f);
  EXPECT_EQ(cursor.hides, 0);
}

TEST_F(SliderDragTest, FineTravelFollowsTheTrackDirectionAndIgnoresAnEmptyTrack) {
  struct Case {
    const char* name;
    bool horizontal;
    guikit::Vector move;
    float track;
    float direction;
    float expected;
  };
  // Only travel along the track counts: 50 / 100 * 0.1 = 0.05 down the vertical track whatever x
  // does, and -25 / 50 * 0.1 = -0.05 on the horizontal one. The last row would add 10 and stops at
  // 1.
  const Case cases[] = {
      {"vertical, rising downwards", false, {7, 50}, 100, 1.0f, 0.55f},
      {"vertical, rising upwards", false, {7, 50}, 100, -1.0f, 0.45f},
      {"horizontal", true, {-25, 90}, 50, 0.0f, 0.45f},
      {"zero track", false, {0, 50}, 0, 1.0f, 0.5f},
      {"negative track", true, {40, 0}, -10, 0.0f, 0.5f},
      {"clamped at the top", false, {0, 10000}, 100, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the middle, 4 of 8, with a fresh state, because the case before it
    // moved the value and never ended its drag.
    param.set_value(4.0f);
    state = SliderState();
    const guikit::Point start{20, 20};
    press_slider(state, list, param, &cursor, {start, 0.9f, true, false});
    const SliderPointer moved{start + c.move, 0.9f, true, false};
    if (c.horizontal) {
      drag_slider_value(state, list, param, &cursor, moved, c.track);
    } else {
      drag_slider_value(state, list, param, &cursor, moved, c.track, c.direction);
    }
    apply();
    EXPECT_NEAR(param.normalized_value(), c.expected, 1e-6f);
  }
}

TEST_F(SliderDragTest, PlainPressJumpsToThePointerAndShiftMidDragStartsFromTheValue) {
  press_slider(state, list, param, &cursor, at(10, 0.75f, false));
  std::vector<ParamMessage> out = apply();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::Begin);
  EXPECT_EQ(out[1].kind, Kind::Set);
  EXPECT_FLOAT_EQ(out[1].value, 0.75f);

  // Shift pressed mid-drag: the first fine event holds the value where it stands.
  drag_slider_value(state, list, param, &cursor, at(10, 0.2f, true), 100, -1.0f);
  EXPECT_TRUE(apply().empty());
  // The fine event before this one set the anchor at y = 10, so 50 of travel on a track of 100
  // gives 0.75 - 0.05 = 0.7.
  drag_slider_value(state, list, param, &cursor, at(60, 0.2f, true), 100, -1.0f);
  apply();
  EXPECT_NEAR(param.normalized_value(), 0.7f, 1e-6f);
}

TEST_F(SliderDragTest, HiddenFinePhaseShowsTheCursorOnceWhenItEnds) {
  struct Case {
    const char* name;
    void (*finish)(SliderDragTest&);
    int shows;
  };
  const Case cases[] = {
      {"Shift released", [](SliderDragTest& t) { t.end_slider(false); }, 1},
      {"Shift still held", [](SliderDragTest& t) { t.end_slider(true); }, 0},
      {"pressed again", [](SliderDragTest& t) { t.press_again(); }, 1},
      {"state destroyed", [](SliderDragTest& t) { t.state = SliderState(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = SliderState();  // shows what an earlier case left hidden, before counting
    cursor = guikit::CountingCursor();
    press_slider(state, list, param, &cursor, at(10, 0.5f, true, true));
    EXPECT_EQ(cursor.hides, 1);
    // Ending with skip set leaves the cursor hidden; the other three endings show it once. The
    // plain second press must not hide it again, so hides stays at 1.
    c.finish(*this);
    EXPECT_EQ(cursor.shows, c.shows);
    EXPECT_EQ(cursor.hides, 1);
    apply();
  }
}

TEST_F(SliderDragTest, DragWithoutAPressPublishesNothing) {
  drag_slider_value(state, list, param, &cursor, at(10, 0.9f, false), 100, 1.0f);
  drag_slider_value(state, list, param, &cursor, at(10, 0.9f, true), 100);
  EXPECT_TRUE(list.empty());
  // Neither drag may leave a cursor hold behind, as no later end would belong to it.
  EXPECT_FALSE(state.cursor.has_value());
}

}  // namespace
}  // namespace faceplate
