/*
 * Tests the filter curve at three levels: the level function by itself, the widget drawn to an
 * image, and the widget driven by mouse and finger input. The widget draws from plain cutoff,
 * resonance and mode values, while its drags publish messages for the parameters it points to, so
 * most input tests rebuild it from a function to bring changed values back into the picture. In a
 * drag the cutoff follows the pointer's x directly, but the resonance changes by the vertical
 * distance from the press. Each drag is one gesture over both parameters, begun and ended
 * together.
 */
#include "faceplate/widgets/filter_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "faceplate/widgets/graph_axes.hpp"
#include "graph_fx.hpp"
#include "graph_render.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

using testing::begin;
using testing::end;
using testing::gestures;

constexpr guikit::Color k_filter_red{1.0f, 0.0f, 0.0f, 1.0f};
// Plot: x0 48, y0 48, 320 x 100.
const guikit::Rectangle k_filter_bounds{40, 40, 336, 116};
// Has to follow the bounds it is computed from, since both are set up in the order they are
// written.
const GraphFrame k_filter_frame = GraphFrame::inset(k_filter_bounds);

// Height of a level on an axis from +12 dB at the top to -48 dB at the bottom: 0 dB lies at 48 +
// 100 x 12 / 60 = 68. It does not clamp, so levels off the axis give heights outside the plot.
float level_y(float db) {
  return k_filter_frame.y0 + k_filter_frame.ph * (12.0f - db) / 60.0f;
}

TEST(FilterCurve, ResponseOfEachModeAtAndAroundTheCutoff) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    float cutoff, resonance, freq;
    float db;
  };
  // At resonance 0 the low pass has gain 1 / (1 + r x r), with r the frequency over the cutoff. At
  // the cutoff that is 1/2, or -6.02 dB; four octaves up r is 16, and 1/257 is -48.2 dB. Resonance
  // 1 lifts the gain at the cutoff to 20, or +26.02 dB. The notch's zero gain is reported as -180
  // dB instead of minus infinity.
  const Case cases[] = {
      {"low pass, resonance 1, at the cutoff", 0, 1000, 1.0f, 1000, 26.0206f},
      {"low pass, resonance 0, at the cutoff", 0, 1000, 0.0f, 1000, -6.0206f},
      {"low pass passes the lows", 0, 1000, 0.0f, 20, 0.0f},
      {"low pass four octaves above", 0, 1000, 0.0f, 16000, -48.1987f},
      {"high pass, resonance 0, at the cutoff", 1, 1000, 0.0f, 1000, -6.0206f},
      {"high pass passes the highs", 1, 100, 0.0f, 20000, 0.0f},
      {"band pass peaks at 0 dB", 2, 500, 0.7f, 500, 0.0f},
      {"notch floors at the cutoff", 3, 500, 0.2f, 500, -180.0f},
      {"a mode above 3 is the low pass", 9, 1000, 1.0f, 1000, 26.0206f},
      {"a cutoff below 20 Hz counts as 20", 0, 5, 0.0f, 20, -6.0206f},
      {"a NaN resonance counts as 0", 0, 1000, std::nanf(""), 1000, -6.0206f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(filter_curve_level_db(c.mode, c.cutoff, c.resonance, c.freq), c.db, 0.02f);
  }
}

class FilterCurveTest : public ::testing::Test {
 protected:
  // The cutoff is read from the parameter at the time of the call, but the resonance is the
  // caller's. A build function that passes a fixed resonance keeps drawing that one, even after a
  // drag has changed the parameter.
  FilterCurve view(std::uint8_t mode, float resonance) {
    FilterCurve v;
    v.cutoff_param = &fx.filter.cutoff;
    v.resonance_param = &fx.filter.res;
    v.color = k_filter_red;
    v.cutoff = fx.filter.cutoff.value();
    v.resonance = resonance;
    v.mode = mode;
    return v;
  }
  // Band pass at 800 Hz, resonance 0.3: the handle sits on the 0 dB line inside the plot.
  guikit::Point band_pass_handle() {
    // Sets both parameters as well as returning the point, so call it before building a view. A
    // band pass is at 0 dB at its cutoff whatever the resonance, so the handle stays at y = 68
    // while the resonance is dragged.
    fx.filter.cutoff.set_value(800.0f);
    fx.filter.res.set_value(0.3f);
    return {k_filter_frame.x0 + freq_to_axis(800.0f) * k_filter_frame.pw, level_y(0.0f)};
  }
  sigwork::FxParams fx = testing::init_fx_params();
};

// Wherever the level at the cutoff lies (a resonant peak above +12 dB, a notch's floor far
// below -48 dB), the handle is drawn on the plot and a press where it is drawn grabs it.
TEST_F(FilterCurveTest, TheHandleStaysOnThePlotAndIsGrabbedWhereItIsDrawn) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    float resonance;
    float y;  // the handle's centre
  };
  // Only the first case has its level on the axis, at 48 + 100 x 18.02 / 60 = 78.03. The others
  // are held at the plot's top or bottom edge.
  const Case cases[] = {
      {"low pass, resonance 0", 0, 0.0f, level_y(-6.0206f)},
      {"low pass, resonance 0.5", 0, 0.5f, k_filter_frame.y0},
      {"low pass, resonance 1", 0, 1.0f, k_filter_frame.y0},
      {"high pass, resonance 1", 1, 1.0f, k_filter_frame.y0},
      {"notch", 3, 0.5f, k_filter_frame.bottom()},
  };
  // Ink is allowed in one more pixel row below the view, and nowhere else outside it.
  const guikit::Rectangle with_lip{k_filter_bounds.x, k_filter_bounds.y, k_filter_bounds.width,
                                   k_filter_bounds.height + 1};
  const float xc = k_filter_frame.x0 + freq_to_axis(1000.0f) * k_filter_frame.pw;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.filter.cutoff.set_value(1000.0f);
    fx.filter.res.set_value(c.resonance);
    testing::GraphRender render(k_filter_bounds);
    FilterCurve v = view(c.mode, c.resonance);
    const guikit::Image image = render.draw(v);
    testing::expect_color(testing::pixel_at(image, 1.0f, xc, c.y), k_filter_red);
    EXPECT_EQ(testing::ink_outside(image, 1.0f, with_lip, render.sentinel()), 0.0f);

    testing::WidgetFixture<> f([&] { return view(c.mode, c.resonance).into_element(); },
                               k_filter_bounds, 1.0f, {420, 600});
    // Hovers first: the press below has no coordinates and uses this position.
    f.move(xc, c.y);
    // Hovered, the handle's ring would reach past the plot's edge: it stays in the view.
    EXPECT_EQ(testing::ink_outside(f.render(), 1.0f, with_lip, {}), 0.0f);
    f.press();
    EXPECT_TRUE(f.captured());
    const std::vector<testing::Gesture> pressed = gestures(f.messages());
    // A press alone opens the gesture and sends no Set, so grabbing a handle held at the edge does
    // not make a value jump.
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0], begin(fx.filter.cutoff));
    EXPECT_EQ(pressed[1], begin(fx.filter.res));
    // A sideways move of 80 pixels, a quarter of the plot's width. The height stays that of the
    // press, so the resonance must not change, even where the handle's drawn height is not its
    // true level.
    f.move(xc + 80, c.y);
    EXPECT_GT(fx.filter.cutoff.value(), 1000.0f * 1.5f);
    EXPECT_NEAR(fx.filter.res.value(), c.resonance, 1e-6f);
    f.release();
    EXPECT_EQ(gestures(f.messages()).back(), end(fx.filter.res));
  }
}

TEST_F(FilterCurveTest, PressesAwayFromTheHandleAndOutsideTheViewGrabNothing) {
  fx.filter.cutoff.set_value(1000.0f);
  testing::WidgetFixture<> f([&] { return view(0, 1.0f).into_element(); }, k_filter_bounds, 1.0f,
                             {420, 600});
  const float xc = k_filter_frame.x0 + freq_to_axis(1000.0f) * k_filter_frame.pw;
  // Where the resonant peak would lie above the view, and the notch's floor below it.
  for (float y : {level_y(26.0206f), level_y(-180.0f), k_filter_frame.y0 + 40}) {
    SCOPED_TRACE(y);
    f.press(xc, y);
    EXPECT_FALSE(f.captured());
    // Nothing was grabbed, so this move must not start a drag either.
    f.move(xc + 40, y);
    f.release();
  }
  EXPECT_TRUE(f.messages().empty());
}

// A finger's drag measures its resonance travel from the finger's own press, wherever the
// mouse pointer was left, and whether there is one at all.
TEST_F(FilterCurveTest, AFingerDragStartsWhereTheFingerPressed) {
  struct Case {
    const char* name;
    bool pointer_left;  // else the pointer rests elsewhere over the view
  };
  const Case cases[] = {{"pointer elsewhere", false}, {"pointer left the window", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both parameters are set again for each case, since the previous drag left the resonance at
    // 0.8.
    const auto [xc, y] = band_pass_handle();
    testing::WidgetFixture<> f([&] { return view(2, fx.filter.res.value()).into_element(); },
                               k_filter_bounds);
    // Parks the mouse far from the finger, at y = 146. Were the travel measured from there, the
    // first finger move to y = 67 would add 79 / 160, about 0.49, instead of 1 / 160.
    f.move(xc - 100, k_filter_frame.bottom() - 2);
    if (c.pointer_left) f.leave();
    f.finger_press(xc, y);
    EXPECT_TRUE(f.captured());
    f.finger_move(xc, y - 1);
    EXPECT_NEAR(fx.filter.res.value(), 0.3f + 1.0f / 160.0f, 1e-4f);
    f.finger_move(xc, y - 80);
    // Still measured from the press: 80 / 160 = 0.5 on top of the 0.3 at which the drag began.
    EXPECT_NEAR(fx.filter.res.value(), 0.8f, 1e-4f);
    EXPECT_NEAR(fx.filter.cutoff.value(), 800.0f, 800.0f * 0.01f);
    f.finger_lift(xc, y - 80);
    EXPECT_EQ(gestures(f.messages()).back(), end(fx.filter.res));
  }
}

TEST_F(FilterCurveTest, DraggingBackToThePressHeightRestoresTheResonance) {
  const auto [xc, y] = band_pass_handle();
  testing::WidgetFixture<> f([&] { return view(2, fx.filter.res.value()).into_element(); },
                             k_filter_bounds);
  f.press(xc, y);
  EXPECT_TRUE(f.captured());
  f.move(xc, y - 80);  // up half of the 160-pixel travel
  EXPECT_NEAR(fx.filter.res.value(), 0.8f, 1e-4f);
  // 0.3 - 200 / 160 would be -0.95.
  f.move(xc, y + 200);  // down past the bottom: clamped at 0
  EXPECT_NEAR(fx.filter.res.value(), 0.0f, 1e-6f);
  // The travel is taken from the press, not added up move by move. Counting up from the clamped 0
  // would give 200 / 160 and end at 1 instead of 0.3.
  f.move(xc, y);
  EXPECT_NEAR(fx.filter.res.value(), 0.3f, 1e-4f);
  f.release();
  const std::vector<testing::Gesture> got = gestures(f.messages());
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], begin(fx.filter.cutoff));
  EXPECT_EQ(got[1], begin(fx.filter.res));
  // The Ends come in the same order as the Begins, cutoff first.
  EXPECT_EQ(got[got.size() - 2], end(fx.filter.cutoff));
  EXPECT_EQ(got.back(), end(fx.filter.res));
  // Sideways the cutoff follows the pointer absolutely.
  EXPECT_NEAR(fx.filter.cutoff.value(), 800.0f, 800.0f * 0.01f);
}

TEST_F(FilterCurveTest, ReleaseEndsTheGestureEvenWithoutAPointerPosition) {
  fx.filter.cutoff.set_value(800.0f);
  FilterCurve v = view(2, 0.3f);
  // The widget is driven by hand here, to pass a release with no pointer position. The tree
  // carries the drag from one update to the next, so all three updates must share it. No one
  // applies the messages, so the handle stays where it was pressed.
  guikit::Tree tree = guikit::Tree::make(v);
  guikit::Node node = v.layout(tree, guikit::Limits({0, 0}, k_filter_bounds.size()));
  node.move_to(k_filter_bounds.position());
  std::vector<std::any> messages;
  guikit::Platform platform;
  guikit::Shell press_shell(messages, platform, {});
  const guikit::Point h{k_filter_frame.x0 + freq_to_axis(800.0f) * k_filter_frame.pw,
                        level_y(0.0f)};
  v.update(tree, guikit::Event::button_pressed(), guikit::Layout(node),
           guikit::Cursor::available(h), press_shell, {});
  ASSERT_EQ(messages.size(), 2u);
  // An overlay hides the pointer when the button comes up.
  guikit::Shell release_shell(messages, platform, {});
  v.update(tree, guikit::Event::button_released(), guikit::Layout(node),
           guikit::Cursor::unavailable(), release_shell, {});
  EXPECT_TRUE(release_shell.is_event_captured());
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(std::any_cast<ParamMessage>(messages[2]), ParamMessage::end(fx.filter.cutoff));
  EXPECT_EQ(std::any_cast<ParamMessage>(messages[3]), ParamMessage::end(fx.filter.res));
  // The handle no longer follows the pointer.
  guikit::Shell move_shell(messages, platform, {});
  v.update(tree, guikit::Event::cursor_moved({h.x + 50, h.y}), guikit::Layout(node),
           guikit::Cursor::available({h.x + 50, h.y}), move_shell, {});
  EXPECT_EQ(messages.size(), 4u);
}

TEST_F(FilterCurveTest, CutoffBelowTwentyHertzAndUnknownModesDrawAsTheirFloor) {
  struct Case {
    const char* name;
    float cutoff_a;
    std::uint8_t mode_a;
    float cutoff_b;
    std::uint8_t mode_b;
  };
  // Compared right of the handle: the handle's height may differ, the curve must not.
  const Case cases[] = {{"cutoff 5 Hz as 20 Hz", 5.0f, 0, 20.0f, 0},
                        {"mode 7 as low pass", 900.0f, 7, 900.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view takes its cutoff from the parameter, so the case's value is written over it
    // afterwards.
    FilterCurve a = view(c.mode_a, 0.5f);
    a.cutoff = c.cutoff_a;
    FilterCurve b = view(c.mode_b, 0.5f);
    b.cutoff = c.cutoff_b;
    testing::GraphRender ra(k_filter_bounds), rb(k_filter_bounds);
    const guikit::Image ia = ra.draw(a), ib = rb.draw(b);
    // Starts 14 pixels right of the handle's centre, to leave the dot out of the comparison.
    const float from = k_filter_frame.x0 + freq_to_axis(c.cutoff_b) * k_filter_frame.pw + 14;
    for (float x = from; x < k_filter_frame.right(); x += 3) {
      for (float y = k_filter_frame.y0; y < k_filter_frame.bottom(); y += 3) {
        // The pixels must match exactly: an out-of-range value has to draw the same curve as the
        // value it stands for, not just a similar one.
        ASSERT_EQ(testing::pixel_at(ia, 1.0f, x, y), testing::pixel_at(ib, 1.0f, x, y))
            << x << "," << y;
      }
    }
  }
}

TEST_F(FilterCurveTest, WithoutACutoffParameterThereIsNoHandleAndNoInput) {
  fx.filter.cutoff.set_value(800.0f);
  testing::WidgetFixture<> f(
      [&] {
        FilterCurve v = view(2, 0.3f);
        // The resonance parameter stays set: a missing cutoff parameter is enough to remove the
        // handle.
        v.cutoff_param = nullptr;
        return std::move(v).into_element();
      },
      k_filter_bounds);
  const guikit::Point h{k_filter_frame.x0 + freq_to_axis(800.0f) * k_filter_frame.pw,
                        level_y(0.0f)};
  // Four pixels above the centre, where a handle's dot would show red but the curve itself does
  // not reach.
  const guikit::Color c = testing::pixel_at(f.render(), 1.0f, h.x, h.y - 4.0f);
  EXPECT_LT(c.r, 0.3f);  // no dot over the curve's peak, only the cutoff line
  f.press(h.x, h.y);
  EXPECT_FALSE(f.captured());
  f.release();
  EXPECT_TRUE(f.messages().empty());
}

}  // namespace
}  // namespace faceplate
