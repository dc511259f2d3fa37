// The knob's behaviour, driven through the toolkit's runtime with a hand-driven clock and a
// counting cursor: drags, resets, clicks, the wheel, assign mode, the ring, the cursor and
// the disabled path.
#include "faceplate/widgets/knob.hpp"

#include "faceplate/ui_scale.hpp"
#include "message_trace.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>
#include <sigwork/params/fx/fx_enums.hpp>

#include <functional>
#include <string>
#include <vector>

namespace faceplate {
namespace {

using testing::trace;
using testing::WidgetFixture;

constexpr guikit::Modifiers k_knob_none{};
constexpr guikit::Modifiers k_knob_shift{guikit::Modifiers::k_shift};
constexpr guikit::Modifiers k_knob_ctrl{guikit::Modifiers::k_ctrl};

// Each name serves as both strings of a variant, and list order is the parameter's index. The
// tests count on 13 names: index 12 is the last and index 6 normalises to 6 / 12 = 0.50.
std::vector<plugkit::EnumVariant> division_variants() {
  std::vector<plugkit::EnumVariant> v;
  for (std::string_view name : sigwork::EnumTexts<sigwork::SyncDivision>::names)
    v.push_back({std::string(name), std::string(name)});
  return v;
}

// A bare knob of diameter 36 at (100, 100): its centre is (118, 118).
class KnobTest : public ::testing::Test {
 protected:
  static constexpr float k_cx = 118.0f;
  static constexpr float k_cy = 118.0f;

  // Handed to the fixture as its builder. It reads the flags below when it runs, so a test that
  // changes one calls ui.rebuild() to get a knob that shows it. The decorate hook runs last and
  // can override anything set here.
  guikit::Element<ParamMessage> build() {
    Knob knob;
    knob.param = tempo ? plugkit::ParamRef(sync) : plugkit::ParamRef(drive);
    knob.diameter = 36;
    knob.disabled = disabled;
    if (decorate) decorate(knob);
    return guikit::Element<ParamMessage>(std::move(knob));
  }
  // One move of a hidden-cursor drag: the pointer goes by (dx, dy) and the window then
  // reports it back at the press point, where the cursor was put back.
  void drag_by(float dx, float dy) {
    // Because each call ends at the press point, repeated calls add up: ten calls of -30 make 300
    // pixels, not the same spot reached ten times.
    ui.move(k_cx + dx, k_cy + dy);
    ui.move(k_cx, k_cy);
  }
  std::string taken() { return trace(ui.take_messages()); }

  plugkit::FloatParam drive{"drive", 0.5f, plugkit::FloatRange::linear(0, 1)};
  plugkit::EnumParam sync{"sync", 5, division_variants()};
  // Bipolar, so a normalised 0.5 is a plain 0, no modulation. Traces print the normalised value.
  plugkit::FloatParam amount{"amount", 0.0f, plugkit::FloatRange::linear(-1, 1)};
  plugkit::FloatParam route{"route", 0.0f, plugkit::FloatRange::linear(0, 1)};
  bool tempo = false;
  bool disabled = false;
  std::function<void(Knob&)> decorate;
  // Declared last: members are initialised in order, so the fields build() reads exist before the
  // fixture does, and they outlive it on destruction.
  WidgetFixture<> ui{[this] { return build(); }, {100, 100, 36, 36}};
};

// Sizes are expected to be the same at 1.0 and 1.75, so layout works in unscaled pixels. A caption
// or a shown value alone is enough to go from the bare 36 x 36 to 48 x 54.
TEST(Knob, MeasuresItsFaceSquareOrTheFaceWithItsCaptionAtEveryScale) {
  struct Case {
    bool label;
    bool show_value;
    float scale;
    guikit::Size size;
  };
  const Case cases[] = {
      {false, false, 1.0f, {36, 36}}, {true, false, 1.0f, {48, 54}},
      {false, true, 1.0f, {48, 54}},  {false, false, 1.75f, {36, 36}},
      {true, false, 1.75f, {48, 54}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.label << c.show_value << " at " << c.scale);
    plugkit::FloatParam p{"p", 0.0f, plugkit::FloatRange::linear(0, 1)};
    // Has to stay alive until layout() has run, since the scale applies for this object's scope.
    const ScopedUiScale scale(c.scale);
    Knob knob;
    knob.param = p;
    knob.diameter = 36;
    if (c.label) knob.label = "Rate";
    knob.show_value = c.show_value;
    guikit::Tree tree = guikit::Tree::make(knob);
    EXPECT_EQ(knob.layout(tree, guikit::Limits::none()).size(), c.size);
  }
}

// Plain travel is 1/300 of the range per pixel. With Shift it is a fifth of that, so the same 300
// pixels reach 300 / 1500 = 0.2.
TEST_F(KnobTest, ThreeHundredPixelsUpCoverTheRangeAndShiftAFifthOfIt) {
  struct Case {
    guikit::Modifiers modifiers;
    float reached;
  };
  const Case cases[] = {{k_knob_none, 1.0f}, {k_knob_shift, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifiers.bits);
    drive.set_normalized_value(0.0f);
    ui.hold(c.modifiers);
    ui.press(k_cx, k_cy);
    EXPECT_EQ(taken(), "Begin drive");
    for (int i = 0; i < 10; ++i) drag_by(0, -30);
    EXPECT_NEAR(drive.normalized_value(), c.reached, 1e-5f);
    // Drops the Set messages of the climb so that the next checks see only what their own moves
    // publish.
    ui.take_messages();
    // Sideways travel changes nothing; so does travel past the top of the range.
    drag_by(80, 0);
    EXPECT_EQ(taken(), "");
    // Only the plain case has reached the top. With Shift the knob stands at 0.2, where 60 more
    // pixels would rightly add 0.04 and publish.
    if (c.reached == 1.0f) {
      drag_by(0, -60);
      EXPECT_EQ(taken(), "");
    }
    ui.release();
    EXPECT_EQ(taken(), "End drive");
    ui.hold(k_knob_none);
    // A second is well past the 300 ms double-click window; without it the next case's press at
    // the same spot would count as a double click and reset the value.
    ui.clock().advance(std::chrono::seconds(1));
  }
}

// Thirteen divisions leave 12 steps over 300 pixels, 25 pixels each. The 60 moves of 5 pixels
// therefore publish 12 Sets, and the moves that stay within a division publish none.
TEST_F(KnobTest, TempoKnobDragPublishesOneSetPerDivisionReached) {
  tempo = true;
  sync.set_index(0);
  ui.rebuild();
  ui.press(k_cx, k_cy);
  for (int i = 0; i < 60; ++i) drag_by(0, -5);  // 300 pixels: the whole range
  ui.release();
  const std::vector<ParamMessage> messages = ui.take_messages();
  int sets = 0;
  for (const ParamMessage& m : messages) {
    sets += m.kind == ParamMessage::Kind::Set;
    EXPECT_EQ(m.param.kind(), plugkit::ParamKind::enum_param);
  }
  EXPECT_EQ(sets, 12);
  EXPECT_EQ(sync.unmodulated_index(), 12);
}

// The whole gesture is published on the press. Starting at 0.9 it holds a Set back to the default
// 0.5; starting at the default there is nothing to set, yet Begin and End still come as a pair.
TEST_F(KnobTest, CtrlPressResetsAtOnceAndStartsNoDrag) {
  struct Case {
    float start;
    const char* messages;
  };
  const Case cases[] = {{0.9f, "Begin drive, Set drive 0.50, End drive"},
                        {0.5f, "Begin drive, End drive"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    drive.set_normalized_value(c.start);
    ui.hold(k_knob_ctrl);
    ui.press(k_cx, k_cy);
    EXPECT_EQ(taken(), c.messages);
    EXPECT_TRUE(ui.captured());
    // The press is captured but arms no drag, so travel and release add no messages and the cursor
    // is never hidden.
    drag_by(0, -50);
    ui.release();
    EXPECT_EQ(taken(), "");
    EXPECT_EQ(ui.cursor().hides, 0);
    ui.hold(k_knob_none);
    ui.clock().advance(std::chrono::seconds(1));
  }
}

// The limits lie between the cases: 300 ms still pairs two presses and 301 does not, 3 pixels are
// near enough and 6 are not. A press that has just reset cannot be the first half of another pair,
// which is why the third press drags and the fourth resets.
TEST_F(KnobTest, DoubleClickResetsATripleDragsAndAFourthResetsAgain) {
  // Each press: where it lands relative to the first, and how long after the previous one.
  struct Press {
    float dx;
    int after_ms;
    bool resets;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
  };
  const Case cases[] = {
      {"four quick presses", {{0, 1000, false}, {2, 100, true}, {0, 100, false}, {3, 300, true}}},
      {"too far", {{0, 1000, false}, {6, 100, false}}},
      {"too late", {{0, 1000, false}, {0, 301, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int i = 0;
    for (const Press& p : c.presses) {
      SCOPED_TRACE(i++);
      // Moved off the default before each press, so that a reset has to show up as a Set and
      // cannot pass unnoticed.
      drive.set_normalized_value(0.8f);
      ui.clock().advance(std::chrono::milliseconds(p.after_ms));
      ui.press(k_cx + p.dx, k_cy);
      ui.release();
      EXPECT_EQ(taken(),
                p.resets ? "Begin drive, Set drive 0.50, End drive" : "Begin drive, End drive");
    }
  }
}

// A plain line moves a float by 0.02 of its range, clamped at the ends: 30 lines from 0.5 would
// give 1.1 and publish 1.00. An enum moves by whole divisions, so Shift cannot make its step
// finer.
TEST_F(KnobTest, OneWheelLineIsAGestureOfOneStepAndIsAlwaysCaptured) {
  struct Case {
    const char* name;
    bool tempo;
    guikit::Modifiers modifiers;
    float lines;
    const char* messages;
  };
  const Case cases[] = {
      {"float", false, k_knob_none, 1, "Begin drive, Set drive 0.52, End drive"},
      {"float down", false, k_knob_none, -1, "Begin drive, Set drive 0.48, End drive"},
      {"float fine", false, k_knob_shift, 1, "Begin drive, Set drive 0.50, End drive"},
      {"float at the top", false, k_knob_none, 30, "Begin drive, Set drive 1.00, End drive"},
      // One division from 1/4 (index 5) to 1/4T (index 6), with or without Shift.
      {"tempo", true, k_knob_none, 1, "Begin sync, Set sync 0.50, End sync"},
      {"tempo fine", true, k_knob_shift, 1, "Begin sync, Set sync 0.50, End sync"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tempo = c.tempo;
    drive.set_normalized_value(0.5f);
    sync.set_index(5);
    ui.rebuild();
    // The wheel acts only on a knob under the pointer, so the pointer is put there first.
    ui.move(k_cx, k_cy);
    ui.hold(c.modifiers);
    ui.wheel_lines(c.lines);
    EXPECT_EQ(taken(), c.messages);
    EXPECT_TRUE(ui.captured());
    ui.hold(k_knob_none);
  }
  EXPECT_EQ(sync.unmodulated_index(), 6);
  tempo = false;
  ui.rebuild();
  drive.set_normalized_value(0.5f);
  ui.hold(k_knob_shift);
  ui.wheel_lines(1);
  // The fine step is 0.02 / 5 = 0.004, which the two-decimal trace above shows as an unchanged
  // 0.50. Only the parameter itself can prove the move.
  EXPECT_NEAR(drive.normalized_value(), 0.504f, 1e-6f);
}

// Capture and publishing are separate: at the top of the range the event is swallowed with no
// message, while off the knob or in mid-drag it is left uncaptured.
TEST_F(KnobTest, WheelAtTheEndIsCapturedButIgnoredDuringADragOrWhenNotOver) {
  drive.set_normalized_value(1.0f);
  ui.move(k_cx, k_cy);
  ui.wheel_lines(1);
  EXPECT_EQ(taken(), "");
  EXPECT_TRUE(ui.captured());

  drive.set_normalized_value(0.5f);
  // x = 158 is beyond the knob's right edge at 136.
  ui.move(k_cx + 40, k_cy);
  ui.wheel_lines(1);
  EXPECT_EQ(taken(), "");
  EXPECT_FALSE(ui.captured());

  ui.press(k_cx, k_cy);
  ui.take_messages();
  ui.wheel_lines(1);
  EXPECT_EQ(taken(), "");
  EXPECT_FALSE(ui.captured());
  EXPECT_FLOAT_EQ(drive.normalized_value(), 0.5f);
}

TEST_F(KnobTest, AssignClickPublishesTheClickWritesAndADragCommitsTheRouteFirst) {
  decorate = [this](Knob& k) {
    // The first list is written when a drag starts, the second on a click, and the last member is
    // the amount the drag then moves. Two writes to the same parameter show that the list is
    // published in order and not merged.
    k.assign = KnobAssign{{{route, 0.3f}, {route, 0.6f}}, {{route, 0.9f}}, &amount};
  };
  // Away from the centre on purpose: the drag below must start from 0.50, not from this old
  // amount.
  amount.set_normalized_value(0.8f);
  ui.rebuild();
  // A click that wanders 3 pixels is still a click.
  ui.press(k_cx, k_cy);
  ui.move(k_cx + 1, k_cy + 2);
  ui.release();
  EXPECT_EQ(taken(), "Once route 0.90");

  // Four pixels make it a drag of the new route's amount, from no modulation.
  ui.press(k_cx, k_cy);
  // The press alone cannot tell a click from a drag, so nothing is published yet, though the
  // cursor is already hidden.
  EXPECT_EQ(taken(), "");
  EXPECT_EQ(ui.interaction(), guikit::Interaction::Hidden);
  // Sideways travel decides that this is a drag without changing the amount, so the first Set is
  // the bare starting point, 0.50.
  ui.move(k_cx + 4, k_cy);
  EXPECT_EQ(taken(), "Once route 0.30, Once route 0.60, Begin amount, Set amount 0.50");
  ui.move(k_cx, k_cy);
  ui.take_messages();
  drag_by(0, -30);
  // 30 pixels up add 0.10. The second Set has the same value, so the return to the press point
  // does not undo the travel.
  EXPECT_EQ(taken(), "Set amount 0.60, Set amount 0.60");
  ui.release();
  EXPECT_EQ(taken(), "End amount");
  EXPECT_EQ(ui.cursor().hides, ui.cursor().shows);
  EXPECT_FLOAT_EQ(drive.normalized_value(), 0.5f);
}

// The ring takes presses from radius 10.5 to 13.5; the cases sit just inside and outside both
// edges. Elsewhere on the face the same 30-pixel move changes the knob's own parameter.
TEST_F(KnobTest, APressOnTheRingDragsTheRouteAmountNotTheValue) {
  decorate = [this](Knob& k) {
    k.ring_param = &amount;
    k.mod_range = KnobModRange{{theme::ACCENT}, 0.4f, 0.6f};
  };
  // The ring lies at radius 36 / 2 - 6 = 12, 1.5 either side.
  struct Case {
    float radius;
    bool ring;
  };
  const Case cases[] = {{12, true}, {10.6f, true}, {13.4f, true}, {10.2f, false}, {14, false}};
  ui.rebuild();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    amount.set_normalized_value(0.5f);
    drive.set_normalized_value(0.5f);
    ui.move(k_cx - c.radius, k_cy);
    // Checked before the press: the hover cursor already tells which of the two a drag will move.
    EXPECT_EQ(ui.interaction(),
              c.ring ? guikit::Interaction::ResizingVertically : guikit::Interaction::Pointer);
    ui.press();
    ui.move(k_cx - c.radius, k_cy - 30);
    ui.release();
    EXPECT_EQ(taken(), c.ring ? "Begin amount, Set amount 0.60, End amount"
                              : "Begin drive, Set drive 0.60, End drive");
    ui.clock().advance(std::chrono::seconds(1));
  }
}

TEST_F(KnobTest, AMouseDragHidesAndPinsTheCursorAndAFingerDragHidesNothing) {
  // Places the window at (582, 282) on screen, so that the local centre (118, 118) falls on (700,
  // 400).
  ui.cursor().origin = {700 - static_cast<int>(k_cx), 400 - static_cast<int>(k_cy)};
  ui.press(k_cx, k_cy);  // at (700, 400) on screen
  EXPECT_EQ(ui.cursor().hides, 1);
  EXPECT_EQ(ui.interaction(), guikit::Interaction::Hidden);
  // The fake cursor's screen position is set by hand to match the window event that follows.
  ui.cursor().at = {700, 380};  // the pointer moved 20 pixels up on screen
  ui.move(k_cx, k_cy - 20);
  EXPECT_EQ(ui.cursor().warps, 1);
  EXPECT_EQ(ui.cursor().at.y, 400);
  ui.move(k_cx, k_cy);  // reported back at the press point: nothing to put back
  EXPECT_EQ(ui.cursor().warps, 1);
  EXPECT_EQ(ui.cursor().shows, 0);
  ui.release();
  EXPECT_EQ(ui.cursor().shows, 1);
  EXPECT_EQ(ui.interaction(), guikit::Interaction::Pointer);

  ui.clock().advance(std::chrono::seconds(1));
  drive.set_normalized_value(0.5f);
  ui.take_messages();
  ui.finger_press(k_cx, k_cy);
  ui.finger_move(k_cx, k_cy - 30);
  EXPECT_NE(ui.interaction(), guikit::Interaction::Hidden);
  ui.finger_lift(k_cx, k_cy - 30);
  EXPECT_EQ(taken(), "Begin drive, Set drive 0.60, End drive");
  // The counts run on from the mouse drag, so staying at 1 means the finger added no hide and no
  // warp.
  EXPECT_EQ(ui.cursor().hides, 1);
  EXPECT_EQ(ui.cursor().warps, 1);
}

// Whichever drag is running, its own parameter must get its End, or the gesture would stay open.
// The cursor must also be shown again.
TEST_F(KnobTest, DisablingInMidDragEndsTheGestureAtTheNextEventWithoutCapturing) {
  decorate = [this](Knob& k) {
    k.ring_param = &amount;
    k.mod_range = KnobModRange{{theme::ACCENT}, 0.4f, 0.6f};
  };
  struct Case {
    const char* name;
    float press_dx;
    const char* begun;
    const char* ended;
  };
  const Case cases[] = {{"value drag", 0, "Begin drive", "End drive"},
                        {"ring drag", -12, "Begin amount", "End amount"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disabled = false;
    ui.rebuild();
    ui.press(k_cx + c.press_dx, k_cy);
    EXPECT_EQ(taken(), c.begun);
    // The view is rebuilt with the knob disabled; the next event it sees (the rebuild's
    // resize) ends the drag.
    disabled = true;
    ui.rebuild();
    EXPECT_EQ(taken(), c.ended);
    EXPECT_FALSE(ui.captured());
    EXPECT_EQ(ui.cursor().hides, ui.cursor().shows);
    EXPECT_EQ(ui.interaction(), guikit::Interaction::None);
    // The drag is already over, so later travel and the release must not publish a second End.
    ui.move(k_cx, k_cy - 40);
    ui.release();
    EXPECT_EQ(taken(), "");
    EXPECT_FALSE(ui.captured());
    ui.clock().advance(std::chrono::seconds(1));
  }
}

}  // namespace
}  // namespace faceplate
