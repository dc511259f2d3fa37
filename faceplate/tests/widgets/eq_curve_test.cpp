/*
 * Tests the EQ curve widget through a test fixture: each test sets EQ parameters, finds a handle's
 * position from them, sends pointer input there, then checks the published messages, the parameter
 * values or rendered pixels. The parameters in `fx` are the shared state: curves are built from
 * them, and drags change them. A handle point is therefore a snapshot, taken before a drag to aim
 * the press and taken again afterwards to see where the handle went.
 */
#include "faceplate/widgets/eq_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "graph_fx.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

using testing::begin;
using testing::end;
using testing::gestures;
using testing::set;

// Pure red, so one look at the red and green channels separates curve and handles from the rest of
// the plot.
constexpr guikit::Color k_eq_red{1.0f, 0.0f, 0.0f, 1.0f};
// Plot: x0 28, y0 28, 320 x 200.
const guikit::Rectangle k_eq_bounds{20, 20, 336, 216};
// The inset takes 8 pixels off each side: 20 + 8 = 28 for the origin and 336 - 16 = 320 for the
// width. It is computed from the bounds, so it must stay defined after them.
const GraphFrame k_frame = GraphFrame::inset(k_eq_bounds);

class EqCurveTest : public ::testing::Test {
 protected:
  EqCurve curve() { return EqCurve(fx.eq, k_eq_red); }
  // Builds a new curve on each call, so the point follows the parameter values of that moment.
  // Index 0 is the low cut, 1 the low band, 2 the mid band and 4 the high cut.
  guikit::Point handle(std::size_t k) { return curve().handle_points(k_frame)[k]; }
  testing::WidgetFixture<> fixture() {
    // The fixture gets a function that builds the curve instead of a finished widget. It captures
    // `this`, so a fixture must not outlive the test object.
    return testing::WidgetFixture<>([this] { return curve().into_element(); }, k_eq_bounds);
  }

  sigwork::FxParams fx = testing::init_fx_params();
};

TEST_F(EqCurveTest, GainAxisSpansPlusMinusTwentyFourAroundTheMiddle) {
  struct Case {
    float gain;
    float fraction;  // of the plot height from its top
  };
  // The fraction is (24 - gain) / 48: +18 dB gives 6 / 48 = 0.125 and -18 dB gives 42 / 48 =
  // 0.875.
  const Case cases[] = {{0.0f, 0.5f}, {18.0f, 0.125f}, {-18.0f, 0.875f}, {12.0f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    fx.eq.lgain.set_value(c.gain);
    EXPECT_NEAR(handle(1).y, k_frame.y0 + c.fraction * k_frame.ph, 1e-3f);
  }
  // Two boosts together pass +24 dB: the curve sticks to the top of the plot.
  fx.eq.lgain.set_value(18.0f);
  fx.eq.mgain.set_value(18.0f);
  fx.eq.mfreq.set_value(120.0f);
  auto f = fixture();
  const guikit::Image image = f.render();
  // The mid band was moved to 120 Hz so that its peak adds to the low boost at this x: 18 + 18 =
  // 36 dB, well past the top of the axis.
  const float x = k_frame.x0 + freq_to_axis(120.0f) * k_frame.pw;
  const guikit::Color top = testing::pixel_at(image, 1.0f, x, k_frame.y0 + 0.2f);
  EXPECT_GT(top.r, 0.8f);
  EXPECT_LT(top.g, 0.2f);
  // Two pixels above the plot, the column over the peak must look like one 40 pixels to the side,
  // so the clamped curve does not spill out of the plot.
  EXPECT_EQ(testing::pixel_at(image, 1.0f, x, k_frame.y0 - 2.0f).r,
            testing::pixel_at(image, 1.0f, x + 40, k_frame.y0 - 2.0f).r);
}

TEST_F(EqCurveTest, ShelfDraggedToTheTopStopsAtItsRange) {
  auto f = fixture();
  const guikit::Point h = handle(1);
  // Pressed slightly off the centre, to show that the handle can be grabbed by more than its exact
  // middle.
  f.press(h.x + 2, h.y + 1);
  EXPECT_TRUE(f.captured());
  // y = 2 is above the widget's top at 20, so this also checks that a running drag goes on outside
  // the bounds.
  f.move(h.x + 2, 2);  // far above the widget
  EXPECT_TRUE(f.captured());
  f.release();
  EXPECT_TRUE(f.captured());
  EXPECT_FLOAT_EQ(fx.eq.lgain.value(), 18.0f);

  const std::vector<testing::Gesture> got = gestures(f.messages());
  // Five is the least a complete drag can give: two Begins, one Set and two Ends. Both parameters
  // open and close together, even if only one changes.
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[0], begin(fx.eq.lfreq));
  EXPECT_EQ(got[1], begin(fx.eq.lgain));
  EXPECT_EQ(got[got.size() - 2], end(fx.eq.lfreq));
  EXPECT_EQ(got.back(), end(fx.eq.lgain));
  EXPECT_NE(std::find(got.begin(), got.end(), set(fx.eq.lgain)), got.end());

  // +18 dB is drawn 12.5 % below the top of the plot.
  const guikit::Point moved = handle(1);
  EXPECT_NEAR(moved.y, k_frame.y0 + 0.125f * k_frame.ph, 1e-3f);
  const guikit::Color dot = testing::pixel_at(f.render(), 1.0f, moved.x, moved.y);
  testing::expect_color(dot, k_eq_red);
}

TEST_F(EqCurveTest, CutHandleDraggedUpOrDownChangesNothing) {
  fx.eq.lcut.set_value(200.0f);
  auto f = fixture();
  const guikit::Point h = handle(0);
  f.press(h.x, h.y);
  f.move(h.x, h.y - 60);
  // A cut has no gain, so the vertical travel must neither move its frequency nor reach another
  // parameter.
  f.move(h.x, h.y + 70);
  f.release();
  // The frequency passes through a pixel position and back, hence the 1 Hz tolerance.
  EXPECT_NEAR(fx.eq.lcut.value(), 200.0f, 1.0f);
  for (const ParamMessage& m : f.messages()) {
    EXPECT_EQ(m.param.get(), &fx.eq.lcut);
  }
  const std::vector<testing::Gesture> got = gestures(f.messages());
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.front(), begin(fx.eq.lcut));
  EXPECT_EQ(got.back(), end(fx.eq.lcut));
}

TEST_F(EqCurveTest, CutsAtEitherEndOfTheirRangeAreDrawnOff) {
  struct Case {
    const char* name;
    std::size_t handle;
    float value;
    bool lit;
  };
  // A cut counts as off at both ends of its range, not just at the end where it would filter
  // nothing; its handle then takes the unlit lamp colour.
  const Case cases[] = {
      {"low cut at 20 Hz", 0, 20.0f, false},         {"low cut at its top", 0, 1000.0f, false},
      {"low cut inside", 0, 200.0f, true},           {"high cut at 20 kHz", 4, 20000.0f, false},
      {"high cut at its bottom", 4, 1000.0f, false}, {"high cut inside", 4, 9000.0f, true},
  };
  fx.eq.mfreq.set_value(3000.0f);  // keep the mid handle away from 1 kHz
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (c.handle == 0 ? fx.eq.lcut : fx.eq.hcut).set_value(c.value);
    auto f = fixture();
    const guikit::Point h = handle(c.handle);
    testing::expect_color(testing::pixel_at(f.render(), 1.0f, h.x, h.y),
                          c.lit ? k_eq_red : theme::LAMP_OFF);
    (c.handle == 0 ? fx.eq.lcut : fx.eq.hcut).reset_to_default();
  }
}

TEST_F(EqCurveTest, DoubleClickResetsFrequencyThenGainAndStartsNoDrag) {
  fx.eq.lfreq.set_value(200.0f);
  fx.eq.lgain.set_value(6.0f);
  auto f = fixture();
  const guikit::Point h = handle(1);
  f.click(h.x, h.y);
  // Drops the first click's messages, so that what follows comes from the second press alone.
  f.take_messages();
  f.press(h.x + 1, h.y);
  EXPECT_TRUE(f.captured());
  // Each reset is a complete gesture of its own, and the frequency's is closed before the gain's
  // opens.
  const std::vector<testing::Gesture> expected = {begin(fx.eq.lfreq), set(fx.eq.lfreq),
                                                  end(fx.eq.lfreq),   begin(fx.eq.lgain),
                                                  set(fx.eq.lgain),   end(fx.eq.lgain)};
  EXPECT_EQ(gestures(f.take_messages()), expected);
  EXPECT_FLOAT_EQ(fx.eq.lfreq.value(), fx.eq.lfreq.default_value());
  EXPECT_FLOAT_EQ(fx.eq.lgain.value(), fx.eq.lgain.default_value());
  // No drag runs: moving and releasing publish nothing.
  f.move(h.x + 80, h.y - 50);
  f.release();
  EXPECT_TRUE(f.messages().empty());

  // A third quick press on the handle (now at its default place) starts a drag.
  const guikit::Point home = handle(1);
  f.press(home.x, home.y);
  EXPECT_EQ(gestures(f.take_messages()),
            (std::vector<testing::Gesture>{begin(fx.eq.lfreq), begin(fx.eq.lgain)}));
  f.release();
}

TEST_F(EqCurveTest, PressAwayFromEveryHandleIsLeftToOthers) {
  auto f = fixture();
  // This point is 30 pixels below the plot's top, at 24 - 48 x 30 / 200 = +16.8 dB, far from the
  // handles.
  f.press(k_frame.x0 + 150, k_frame.y0 + 30);
  EXPECT_FALSE(f.captured());
  f.release();
  EXPECT_TRUE(f.messages().empty());
  EXPECT_EQ(f.interaction(), guikit::Interaction::None);
  const guikit::Point h = handle(2);
  f.move(h.x + 3, h.y);
  EXPECT_EQ(f.interaction(), guikit::Interaction::Grab);
  EXPECT_FALSE(f.captured());
  // Without coordinates the press lands where the last move left the pointer, on the mid handle.
  f.press();
  EXPECT_EQ(f.interaction(), guikit::Interaction::Grabbing);
  f.release();
}

TEST_F(EqCurveTest, HoveredHandleGrowsWithoutARing) {
  fx.eq.mgain.set_value(6.0f);
  auto f = fixture();
  const guikit::Point h = handle(2);
  // Probed straight above the centre, clear of the curve through the peak.
  const auto at = [&](const guikit::Image& image, float up) {
    return testing::pixel_at(image, 1.0f, h.x, h.y - up);
  };
  const guikit::Image idle = f.render();
  // The two probes bracket the radius: idle, the dot covers 3.8 pixels above its centre but not
  // 5.2; hovered, it covers 5.2 but not 7.5.
  testing::expect_color(at(idle, 3.8f), k_eq_red, 0.2f);
  EXPECT_LT(at(idle, 5.2f).r, 0.3f);
  f.move(h.x, h.y + 2);
  const guikit::Image hovered = f.render();
  testing::expect_color(at(hovered, 5.2f), k_eq_red, 0.2f);
  EXPECT_LT(at(hovered, 7.5f).r, 0.3f);
  EXPECT_LT(at(hovered, 11.0f).r, 0.3f);  // no ring
}

}  // namespace
}  // namespace faceplate
