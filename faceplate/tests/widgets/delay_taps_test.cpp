/*
 * Checks DelayTaps in three ways: by the numbers from geometry(), echo_bars() and handle_points(),
 * by the pixels of a drawing, and by dragging its points in a WidgetFixture. The order of
 * handle_points() matters throughout: in free time it is echo, low cut, high cut, while a synced
 * delay has no echo point and the two cuts move up to 0 and 1. Drag tests use a second view with
 * the same values, `probe`, to learn where to press.
 */
#include "faceplate/widgets/delay_taps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "faceplate/theme.hpp"
#include "graph_fx.hpp"
#include "graph_render.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

using testing::begin;
using testing::end;
using testing::gestures;

constexpr guikit::Color k_taps_red{1.0f, 0.0f, 0.0f, 1.0f};
// Plot: x0 28, y0 28, 320 x 200; echo pane 116 high (baseline 144), filter pane 176..224.
const guikit::Rectangle k_taps_bounds{20, 20, 336, 216};

// The views hold pointers into `fx`, which belongs to the test object and is created anew for each
// test. Time and feedback are passed as plain numbers as well, so a drawing can show values that
// the parameters do not hold.
class DelayTapsTest : public ::testing::Test {
 protected:
  // The panel's view: free time (time parameter bound) unless synced.
  DelayTaps view(float time, float feedback, bool synced = false) {
    DelayTaps v;
    v.time_param = synced ? nullptr : &fx.delay.time;
    v.feedback_param = &fx.delay.fb;
    v.low_cut_param = &fx.delay.lcut;
    v.high_cut_param = &fx.delay.hcut;
    v.color = k_taps_red;
    v.time = time;
    v.feedback = feedback;
    return v;
  }
  sigwork::FxParams fx = testing::init_fx_params();
};

// Accepts the view's red when it is blended with a dark background, and rejects greys, whose green
// and blue are as strong as their red.
bool reddish(guikit::Color c) {
  return c.r > 0.25f && c.g < 0.6f * c.r && c.b < 0.6f * c.r;
}

TEST_F(DelayTapsTest, FeedbackZeroShowsOnlyTheDryBar) {
  const DelayTaps v = view(0.3f, 0.0f);
  const DelayTaps::Geometry g = v.geometry(k_taps_bounds);
  ASSERT_EQ(g.baseline, 144.0f);
  const auto bars = v.echo_bars(g);
  // The bar count includes the dry bar, which is the first one. It must be checked before the bar
  // is read.
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].color, theme::TEXT_MUTED);

  DelayTaps drawn = view(0.3f, 0.0f);
  testing::GraphRender render(k_taps_bounds);
  const guikit::Image image = render.draw(drawn);
  testing::expect_color(testing::pixel_at(image, 1.0f, g.frame.x0, g.baseline - 20),
                        theme::TEXT_MUTED);
  // The echo point lies on the baseline; no repeat and no line is drawn anywhere else.
  const guikit::Point echo = v.handle_points(g)[0];
  // At feedback 0 the point sits one pixel above the baseline.
  EXPECT_NEAR(echo.y, g.baseline - 1.0f, 1e-4f);
  int red = 0;
  for (float y = g.frame.y0; y < g.baseline; y += 1) {
    // Starts four pixels in to pass over the dry bar at x0. The circle of 8 pixels around the echo
    // point is left out below, since the point has its own ink there.
    for (float x = g.frame.x0 + 4; x < g.frame.right(); x += 1) {
      if (std::hypot(x - echo.x, y - echo.y) < 8) continue;
      red += reddish(testing::pixel_at(image, 1.0f, x, y));
    }
  }
  EXPECT_EQ(red, 0);
}

TEST_F(DelayTapsTest, RepeatsStopAtSixtyFourBarsOrAtThePaneEdge) {
  struct Case {
    const char* name;
    float time;
    bool synced;
    std::size_t bars;
  };
  // In the first case the axis spans 0.6 s, and the 64th bar lies at 63 x 0.005 = 0.315 s, so the
  // count ends the row and not the edge. In the second, bars at 0, 32, ... 320 pixels make 11,
  // with the last one exactly on the edge. Both counts include the dry bar.
  const Case cases[] = {
      {"short synced time: 64 bars", 0.005f, true, 64},
      {"bars reach the right edge", 0.2f, false, 11},  // every 32 px over 320
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Feedback 0.99 decays so slowly (about 0.53 after 63 repeats) that the level does not cut the
    // row short.
    const DelayTaps v = view(c.time, 0.99f, c.synced);
    const DelayTaps::Geometry g = v.geometry(k_taps_bounds);
    const auto bars = v.echo_bars(g);
    EXPECT_EQ(bars.size(), c.bars);
    for (std::size_t j = 1; j < bars.size(); ++j) {
      EXPECT_LE(bars[j].x, g.frame.right());
      EXPECT_LE(bars[j].height, bars[j - 1].height);
      EXPECT_NE(bars[j].color, theme::TEXT_MUTED);
    }
  }
}

TEST_F(DelayTapsTest, SyncedDelayHasNoEchoPointAndSpansSixAndAHalfTimes) {
  struct Case {
    float time;
    float span;
  };
  // Six and a half times the delay, held within 0.6 and 8 s: 0.05 s would give 0.325 and gets 0.6,
  // and 2 s would give 13 and gets 8. NaN takes the lower limit and does not spread into the
  // geometry.
  const Case cases[] = {{0.05f, 0.6f},
                        {0.5f, 3.25f},
                        {1.0f, 6.5f},
                        {2.0f, 8.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const DelayTaps v = view(c.time, 0.4f, true);
    const DelayTaps::Geometry g = v.geometry(k_taps_bounds);
    EXPECT_FLOAT_EQ(g.span, c.span);
    // Only the two loop points: both in the filter pane.
    const auto points = v.handle_points(g);
    ASSERT_EQ(points.size(), 2u);
    for (const guikit::Point& p : points) EXPECT_GE(p.y, g.filter_top);
  }
  // Free time spans the time parameter's whole range.
  EXPECT_FLOAT_EQ(view(0.3f, 0.4f).geometry(k_taps_bounds).span, fx.delay.time.range().max());
}

TEST_F(DelayTapsTest, EchoPointDragSetsTimeAndFeedbackWithinTheirRanges) {
  fx.delay.time.set_value(0.4f);
  fx.delay.fb.set_value(0.5f);
  // The builder reads the live parameters, so a rebuilt view follows the values that the drag has
  // set.
  testing::WidgetFixture<> f(
      [&] { return view(fx.delay.time.value(), fx.delay.fb.value()).into_element(); },
      k_taps_bounds);
  const DelayTaps probe = view(0.4f, 0.5f);
  const DelayTaps::Geometry g = probe.geometry(k_taps_bounds);
  const guikit::Point echo = probe.handle_points(g)[0];
  f.press(echo.x, echo.y);
  EXPECT_TRUE(f.captured());
  // Below the baseline the feedback is -48 dB, not 0; a quarter of the width is 0.5 s.
  f.move(g.frame.x0 + 0.25f * g.frame.pw, g.baseline + 30);
  // -48 dB is 10^(-48/20), about 0.004. Dragging the point to the floor therefore leaves a very
  // small feedback and not silence.
  EXPECT_NEAR(fx.delay.fb.value(), std::pow(10.0f, -2.4f), 1e-4f);
  EXPECT_NEAR(fx.delay.time.value(), 0.5f, 1e-3f);
  // Above the top of the bars the range's top holds.
  f.move(g.frame.x0 + 0.25f * g.frame.pw, g.frame.y0 - 5);
  EXPECT_FLOAT_EQ(fx.delay.fb.value(), fx.delay.fb.range().max());
  f.release();
  const auto got = gestures(f.messages());
  // Needed before the entries are read from both ends. Time comes before feedback at the start and
  // again at the end; what lies between is not checked.
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], begin(fx.delay.time));
  EXPECT_EQ(got[1], begin(fx.delay.fb));
  EXPECT_EQ(got[got.size() - 2], end(fx.delay.time));
  EXPECT_EQ(got.back(), end(fx.delay.fb));
}

TEST_F(DelayTapsTest, LoopPointsDragTheirOwnCut) {
  fx.delay.hcut.set_value(4000.0f);
  testing::WidgetFixture<> f([&] { return view(0.3f, 0.4f).into_element(); }, k_taps_bounds);
  const DelayTaps probe = view(0.3f, 0.4f);
  const DelayTaps::Geometry g = probe.geometry(k_taps_bounds);
  // Index 2 is the high cut while the echo point is present.
  const guikit::Point high = probe.handle_points(g)[2];
  f.press(high.x, high.y);
  f.move(g.frame.x0 + 0.5f * g.frame.pw, high.y + 40);  // halfway: 632 Hz, height ignored
  f.release();
  // Half the width is the geometric middle of 20 and 20000 Hz: the root of 20 x 20000 is 632.46.
  EXPECT_NEAR(fx.delay.hcut.value(), 632.46f, 1.0f);
  for (const ParamMessage& m : f.messages()) EXPECT_EQ(m.param.get(), &fx.delay.hcut);
}

TEST_F(DelayTapsTest, OpenLoopFilterLiesOnTheZeroDecibelLine) {
  // Both cuts stand at the far ends of the frequency axis, which leaves the loop filter open.
  fx.delay.lcut.set_value(20.0f);
  fx.delay.hcut.set_value(20000.0f);
  DelayTaps v = view(0.3f, 0.4f);
  const DelayTaps::Geometry g = v.geometry(k_taps_bounds);
  // The line lies one seventh of the pane's height below its top: 176 + 48 / 7, about y 182.9.
  const float zero_db = g.filter_top + g.filter_height / 7.0f;
  const auto points = v.handle_points(g);
  EXPECT_NEAR(points[1].y, zero_db, 1e-3f);
  EXPECT_NEAR(points[2].y, zero_db, 1e-3f);
  testing::GraphRender render(k_taps_bounds);
  const guikit::Image image = render.draw(v);
  for (float x : {80.0f, 150.0f, 260.0f}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(reddish(testing::pixel_at(image, 1.0f, x, zero_db)));
    // Three pixels below must be free of red, so a filled area or a sagging curve fails.
    EXPECT_FALSE(reddish(testing::pixel_at(image, 1.0f, x, zero_db + 3)));
  }
}

TEST_F(DelayTapsTest, WholeSecondsAreBrighterThanQuarters) {
  DelayTaps v = view(0.3f, 0.4f);  // the axis spans 2 s: a second every 160 px
  testing::GraphRender render(k_taps_bounds);
  const guikit::Image image = render.draw(v);
  const float top = 38.0f;  // above every bar
  // Each line covers the one whole pixel right of its position.
  const auto line = [&](float x) { return testing::pixel_at(image, 1.0f, x, top).b; };
  EXPECT_NEAR(line(28 + 60), theme::PANEL_BG.b, 1.5f / 255);
  EXPECT_NEAR(line(28 + 160), theme::MENU_SELECTED.b, 1.5f / 255);  // 1 s
  EXPECT_NEAR(line(28 + 80), theme::SURFACE.b, 1.5f / 255);         // 0.5 s
  EXPECT_NEAR(line(28 + 40), theme::SURFACE.b, 1.5f / 255);         // 0.25 s
  // The pixel just left of the 1 s line is background again, which shows that the line does not
  // spread to the left.
  EXPECT_NEAR(line(28 + 159), theme::PANEL_BG.b, 1.5f / 255);
}

TEST_F(DelayTapsTest, DragEndsOnItsOwnParametersWhenTheDelayBecomesSynced) {
  bool synced = false;
  testing::WidgetFixture<> f([&] { return view(0.4f, 0.5f, synced).into_element(); },
                             k_taps_bounds);
  const DelayTaps probe = view(0.4f, 0.5f);
  const guikit::Point echo = probe.handle_points(probe.geometry(k_taps_bounds))[0];
  f.press(echo.x, echo.y);
  synced = true;  // automation selects a tempo division mid-drag: the echo point goes
  f.rebuild();
  // After the rebuild there are two handles, and index 0 now means the low cut. A drag that looked
  // its parameters up by index would write to that cut from here on; the loop at the end guards
  // against it.
  f.move(echo.x + 30, echo.y);
  f.release();
  const auto got = gestures(f.messages());
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], begin(fx.delay.time));
  EXPECT_EQ(got[1], begin(fx.delay.fb));
  EXPECT_EQ(got[got.size() - 2], end(fx.delay.time));
  EXPECT_EQ(got.back(), end(fx.delay.fb));
  for (const ParamMessage& m : f.messages()) {
    EXPECT_NE(m.param.get(), &fx.delay.lcut);
    EXPECT_NE(m.param.get(), &fx.delay.hcut);
  }
}

}  // namespace
}  // namespace faceplate
