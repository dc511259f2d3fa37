// Properties every graph view shares: it draws at both device scales without the UI scale,
// leaves the frame drawable in tiny bounds (where the views that draw their curve column by
// column still draw its one point in a one-pixel plot), and survives non-finite inputs
// without stray drawing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"
#include "faceplate/widgets/chorus_voices.hpp"
#include "faceplate/widgets/delay_taps.hpp"
#include "faceplate/widgets/distortion_graph.hpp"
#include "faceplate/widgets/eq_curve.hpp"
#include "faceplate/widgets/filter_curve.hpp"
#include "faceplate/widgets/flanger_comb.hpp"
#include "faceplate/widgets/reverb_echo.hpp"
#include "faceplate/widgets/rotary_mics.hpp"
#include "graph_fx.hpp"
#include "graph_render.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

using guikit::Image;
using guikit::Rectangle;
using testing::GraphRender;

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_inf = std::numeric_limits<float>::infinity();
constexpr guikit::Color k_cyan = guikit::Color::rgb8(0x22, 0xC9, 0xDC);

// Which values a view is built with: the Init sound's, a strong setting, or non-finite ones.
enum class Values { Init, Strong, NonFinite };

using Build = std::function<std::unique_ptr<guikit::Widget>(sigwork::FxParams&, Values)>;

float pick(Values v, float init, float strong, float bad) {
  return v == Values::Init ? init : v == Values::Strong ? strong : bad;
}

struct View {
  const char* name;
  Build build;
};

const View k_views[] = {
    {"eq curve",
     [](sigwork::FxParams& fx, Values v) {
       fx.eq.lgain.set_value(pick(v, 0.0f, 18.0f, k_nan));
       fx.eq.mgain.set_value(pick(v, 0.0f, -12.0f, k_inf));
       fx.eq.lcut.set_value(pick(v, 20.0f, 300.0f, k_nan));
       return std::make_unique<EqCurve>(fx.eq, theme::ACCENT);
     }},
    {"filter curve",
     [](sigwork::FxParams& fx, Values v) {
       auto w = std::make_unique<FilterCurve>();
       w->cutoff_param = &fx.filter.cutoff;
       w->resonance_param = &fx.filter.res;
       w->color = theme::ACCENT;
       w->cutoff = pick(v, fx.filter.cutoff.value(), 800.0f, k_nan);
       w->resonance = pick(v, fx.filter.res.value(), 0.9f, k_inf);
       w->mode = v == Values::Strong ? 2 : 0;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     }},
    {"delay taps",
     [](sigwork::FxParams& fx, Values v) {
       auto w = std::make_unique<DelayTaps>();
       w->time_param = &fx.delay.time;
       w->feedback_param = &fx.delay.fb;
       w->low_cut_param = &fx.delay.lcut;
       w->high_cut_param = &fx.delay.hcut;
       w->color = theme::ACCENT;
       w->time = pick(v, fx.delay.time.value(), 0.12f, k_nan);
       w->feedback = pick(v, fx.delay.fb.value(), 0.9f, k_inf);
       if (v == Values::Strong) fx.delay.hcut.set_value(2000.0f);
       return std::unique_ptr<guikit::Widget>(std::move(w));
     }},
    {"distortion graph",
     [](sigwork::FxParams& fx, Values v) {
       auto w = std::make_unique<DistortionGraph>();
       w->drive = pick(v, fx.dist.drive.value(), 16.0f, k_nan);
       w->tone = pick(v, fx.dist.tone.value(), 0.9f, k_inf);
       w->bias = pick(v, fx.dist.bias.value(), 0.4f, k_nan);
       w->low_cut = pick(v, fx.dist.lcut.value(), 300.0f, -k_inf);
       w->presence = pick(v, fx.dist.pres.value(), 6.0f, k_nan);
       w->crossover = pick(v, fx.dist.xover.value(), 250.0f, k_nan);
       w->keep = pick(v, fx.dist.keep.value(), 0.6f, k_inf);
       w->shape = v == Values::Strong ? 2 : 0;
       w->color = theme::ACCENT;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     }},
    {"reverb echo",
     [](sigwork::FxParams& fx, Values v) {
       auto w = std::make_unique<ReverbEcho>();
       w->predelay_param = &fx.reverb.pre;
       w->color_a = theme::ACCENT;
       w->color_b = k_cyan;
       w->size = pick(v, fx.reverb.size.value(), 0.9f, k_nan);
       w->damp = pick(v, fx.reverb.damp.value(), 0.1f, k_inf);
       w->stereo_width = pick(v, fx.reverb.width.value(), 1.0f, k_nan);
       w->predelay = pick(v, fx.reverb.pre.value(), 0.2f, k_nan);
       w->type = v == Values::Strong ? 1 : 0;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     }},
    {"rotary mics",
     [](sigwork::FxParams& fx, Values v) {
       auto w = std::make_unique<RotaryMics>();
       w->distance_param = &fx.rotary.dist;
       w->spread_param = &fx.rotary.spread;
       w->color = theme::ACCENT;
       w->distance = pick(v, fx.rotary.dist.value(), 1.9f, k_nan);
       w->spread = pick(v, fx.rotary.spread.value(), 170.0f, k_inf);
       if (v != Values::Init)
         w->rotor_phases = {{pick(v, 0, 0.3f, k_nan), pick(v, 0, 0.7f, k_inf)}};
       return std::unique_ptr<guikit::Widget>(std::move(w));
     }},
    {"flanger comb",
     [](sigwork::FxParams& fx, Values v) {
       auto w = std::make_unique<FlangerComb>();
       w->rate = pick(v, fx.flanger.rate.value(), 2.0f, k_nan);
       w->depth = pick(v, fx.flanger.depth.value(), 4.0f, k_inf);
       w->delay = pick(v, fx.flanger.delay.value(), 2.0f, k_nan);
       w->feedback = pick(v, fx.flanger.fb.value(), 0.9f, k_nan);
       w->mix = pick(v, fx.flanger.mix.value(), 0.5f, k_inf);
       w->phase = pick(v, 0.0f, 0.25f, k_nan);
       w->damp = pick(v, fx.flanger.damp.value(), 3000.0f, k_nan);
       w->left_color = theme::ACCENT;
       w->right_color = k_cyan;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     }},
    {"chorus voices",
     [](sigwork::FxParams& fx, Values v) {
       auto w = std::make_unique<ChorusVoices>();
       w->rate = pick(v, fx.chorus.rate.value(), 1.5f, k_nan);
       w->depth = pick(v, fx.chorus.depth.value(), 8.0f, k_inf);
       w->delay = pick(v, fx.chorus.delay.value(), 15.0f, k_nan);
       w->spread = pick(v, fx.chorus.spread.value(), 1.0f, k_nan);
       w->phase = pick(v, 0.0f, 0.25f, k_inf);
       w->tone = pick(v, fx.chorus.tone.value(), 3000.0f, k_nan);
       w->drift = pick(v, fx.chorus.drift.value(), 0.8f, k_inf);
       w->voices = v == Values::Strong ? 4 : 2;
       w->color_a = theme::ACCENT;
       w->color_b = k_cyan;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     }},
};

const Rectangle k_view_bounds{20, 20, 320, 220};

// Draws the view with the UI scale cell at `ui_scale` while it is built and drawn.
Image draw_view(const View& view, Values values, float device_scale, float ui_scale,
                Rectangle bounds = k_view_bounds) {
  sigwork::FxParams fx = testing::init_fx_params();
  ScopedUiScale scale(ui_scale);
  std::unique_ptr<guikit::Widget> widget = view.build(fx, values);
  GraphRender render(bounds);
  Image image = render.draw(*widget, device_scale);
  EXPECT_TRUE(testing::sentinel_drawn(render, image, device_scale));
  return image;
}

bool same_pixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    }
  }
  return true;
}

TEST(GraphViews, DrawAtBothDeviceScalesAndNeverTakeTheUiScale) {
  for (const View& view : k_views) {
    for (Values values : {Values::Init, Values::Strong}) {
      for (float device : {1.0f, 1.75f}) {
        SCOPED_TRACE(std::string(view.name) + (values == Values::Init ? " init" : " strong") +
                     " at " + std::to_string(device));
        const Image plain = draw_view(view, values, device, 1.0f);
        // The whole well is covered, and something is drawn over it inside the plot.
        const float area = k_view_bounds.width * k_view_bounds.height;
        EXPECT_NEAR(testing::ink(plain, device, k_view_bounds), area, area * 0.01f);
        const guikit::Color centre =
            testing::pixel_at(plain, device, k_view_bounds.center().x, k_view_bounds.center().y);
        EXPECT_EQ(centre.a, 1.0f);
        // The 8-pixel inset and every other size stay logical: a 1.75 UI scale changes nothing.
        EXPECT_TRUE(same_pixels(plain, draw_view(view, values, device, 1.75f)));
      }
    }
  }
}

TEST(GraphViews, StrongSettingsChangeWhatIsDrawn) {
  for (const View& view : k_views) {
    SCOPED_TRACE(view.name);
    EXPECT_FALSE(same_pixels(draw_view(view, Values::Init, 1.0f, 1.0f),
                             draw_view(view, Values::Strong, 1.0f, 1.0f)));
  }
}

TEST(GraphViews, TinyBoundsLeaveTheFrameDrawableAndAreNotDrawnPast) {
  const Rectangle tiny[] = {{30, 30, 12, 40}, {30, 30, 60, 10}, {30, 30, 16, 16}, {30, 30, 1, 1}};
  for (const View& view : k_views) {
    for (const Rectangle& b : tiny) {
      SCOPED_TRACE(std::string(view.name) + " " + std::to_string(b.width) + "x" +
                   std::to_string(b.height));
      sigwork::FxParams fx = testing::init_fx_params();
      std::unique_ptr<guikit::Widget> widget = view.build(fx, Values::Strong);
      GraphRender render(b);
      const Image image = render.draw(*widget);
      EXPECT_TRUE(testing::sentinel_drawn(render, image, 1.0f));
      // What does not fit (a transfer square of its least size, an inset) is cut at the
      // bounds; only the well's lip lies below them.
      EXPECT_EQ(
          testing::ink_outside(image, 1.0f, {b.x, b.y, b.width, b.height + 1}, render.sentinel()),
          0.0f);
    }
  }
}

// A view too narrow for its plot still gets a plot one pixel wide, and the views that draw
// their curve column by column draw its one point there: the fill from the point to the
// curve's base in that column and no other (two columns for the flanger, whose points lie
// every second column), or the chorus voice's dot. The other views show no such point: the
// reverb's one column is its first 4 ms, before the first echo, so it has no bar; the delay
// view's loop curves are single points, which a stroke leaves blank; the distortion and
// rotary views draw no curve per column.
struct OneColumnCase {
  const char* name;
  std::function<std::unique_ptr<guikit::Widget>(sigwork::FxParams&)> build;
  Rectangle bounds;
  // The plot's one column and the columns the point's drawing covers from it.
  float plot_x;
  int columns;
  // Nearest columns on either side of the drawing that it leaves bare, as offsets from
  // plot_x and from the last covered column.
  int gap;
  // A row of that column the drawing covers and one it leaves bare.
  float covered_y;
  float bare_y;
  guikit::Color color;
  // How far the covered pixel lies from the bare one towards `color` (0 none, 1 all).
  float share_min;
  float share_max;
};

// 16 wide: the plot inset by 8 on each side leaves 0, which becomes 1; 48 wide does the
// same for the flanger and chorus plots, which start 38 in and end 8 before the right edge.
constexpr Rectangle k_narrow{30, 30, 16, 120};
constexpr Rectangle k_narrow_wide_margin{30, 30, 48, 150};

const OneColumnCase k_one_column_cases[] = {
    // Gains 0 put every handle on the 0 dB line (y 90); the 300 Hz low cut puts the 20 Hz
    // point at the bottom, so the fill runs from the 0 dB line down to y 142.
    {"eq curve",
     [](sigwork::FxParams& fx) {
       fx.eq.lcut.set_value(300.0f);
       fx.eq.lgain.set_value(0.0f);
       fx.eq.mgain.set_value(0.0f);
       fx.eq.hgain.set_value(0.0f);
       return std::make_unique<EqCurve>(fx.eq, theme::ACCENT);
     },
     k_narrow, k_narrow.x + 8, 1, 1, 100, 75, theme::ACCENT, 0.10f, 0.14f},
    // Low pass at 800 Hz: the 20 Hz point at 0 dB (y 58.8), the area under it filled.
    {"filter curve",
     [](sigwork::FxParams& fx) {
       auto w = std::make_unique<FilterCurve>();
       w->cutoff_param = &fx.filter.cutoff;
       w->resonance_param = &fx.filter.res;
       w->color = theme::ACCENT;
       w->cutoff = 800.0f;
       w->resonance = 0.0f;
       w->mode = 0;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     },
     k_narrow, k_narrow.x + 8, 1, 1, 100, 48, theme::ACCENT, 0.10f, 0.14f},
    // Without feedback the 0 Hz point sits at 0 dB (y 86.7); its fill is two pixels wide,
    // as the points lie every second column.
    {"flanger comb",
     [](sigwork::FxParams&) {
       auto w = std::make_unique<FlangerComb>();
       w->mix = 0.5f;
       w->feedback = 0.0f;
       w->left_color = theme::ACCENT;
       w->right_color = k_cyan;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     },
     k_narrow_wide_margin, k_narrow_wide_margin.x + 38, 2, 1, 100, 70, theme::ACCENT, 0.10f, 0.14f},
    // One voice without depth: its trace is the one point on the 15 ms line (y 122), drawn
    // as the 7-pixel dot in the colour halfway between the two.
    {"chorus voices",
     [](sigwork::FxParams&) {
       auto w = std::make_unique<ChorusVoices>();
       w->voices = 1;
       w->depth = 0.0f;
       w->delay = 15.0f;
       w->drift = 0.0f;
       w->tone = 20000.0f;
       w->color_a = theme::ACCENT;
       w->color_b = k_cyan;
       return std::unique_ptr<guikit::Widget>(std::move(w));
     },
     k_narrow_wide_margin, k_narrow_wide_margin.x + 38, 1, 5, 122, 100,
     mix_color(theme::ACCENT, k_cyan, 0.5f), 0.97f, 1.01f},
};

TEST(GraphViews, OnePixelPlotDrawsItsOneCurvePoint) {
  for (const OneColumnCase& c : k_one_column_cases) {
    SCOPED_TRACE(c.name);
    sigwork::FxParams fx = testing::init_fx_params();
    std::unique_ptr<guikit::Widget> widget = c.build(fx);
    GraphRender render(c.bounds);
    const Image image = render.draw(*widget);
    const auto at = [&](float column, float y) {
      return testing::pixel_at(image, 1.0f, column + 0.5f, y + 0.5f);
    };
    for (int i = 0; i < c.columns; ++i) {
      const float x = c.plot_x + static_cast<float>(i);
      const float share = testing::share_toward(at(x, c.covered_y), at(x, c.bare_y), c.color);
      EXPECT_GE(share, c.share_min) << "column " << x;
      EXPECT_LE(share, c.share_max) << "column " << x;
    }
    for (float x : {c.plot_x - static_cast<float>(c.gap),
                    c.plot_x + static_cast<float>(c.columns - 1 + c.gap)}) {
      SCOPED_TRACE(::testing::Message() << "column " << x);
      testing::expect_color(at(x, c.covered_y), at(x, c.bare_y));
    }
    const Rectangle with_lip{c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height + 1};
    EXPECT_EQ(testing::ink_outside(image, 1.0f, with_lip, render.sentinel()), 0.0f);
  }
}

TEST(GraphViews, NonFiniteInputsDrawNothingStrayAndLeaveTheFrame) {
  for (const View& view : k_views) {
    for (float device : {1.0f, 1.75f}) {
      SCOPED_TRACE(std::string(view.name) + " at " + std::to_string(device));
      sigwork::FxParams fx = testing::init_fx_params();
      std::unique_ptr<guikit::Widget> widget = view.build(fx, Values::NonFinite);
      GraphRender render(k_view_bounds);
      const Image image = render.draw(*widget, device);
      EXPECT_TRUE(testing::sentinel_drawn(render, image, device));
      // Only the well's lip (one pixel below the bottom edge) lies outside the bounds.
      const Rectangle with_lip{k_view_bounds.x, k_view_bounds.y, k_view_bounds.width,
                               k_view_bounds.height + 1};
      EXPECT_EQ(testing::ink_outside(image, device, with_lip, render.sentinel()), 0.0f);
      // The well itself is still there.
      testing::expect_color(
          testing::pixel_at(image, device, k_view_bounds.x + 3, k_view_bounds.y + 100),
          theme::PANEL_BG);
    }
  }
}

TEST(GraphViews, PlotInsetIsEightLogicalPixelsAtEveryScale) {
  // The EQ curve's +12 dB grid line runs exactly across the plot: 8 logical pixels in.
  for (float device : {1.0f, 1.75f}) {
    for (float ui : {1.0f, 1.75f}) {
      SCOPED_TRACE(::testing::Message() << device << " " << ui);
      const Image image = draw_view(k_views[0], Values::Init, device, ui);
      const float line = k_view_bounds.y + 8 + 0.25f * (k_view_bounds.height - 16);
      const auto blue = [&](float x) { return testing::pixel_at(image, device, x, line).b; };
      const float well = theme::PANEL_BG.b;
      EXPECT_GT(blue(k_view_bounds.x + 8.6f), well + 0.02f);
      EXPECT_NEAR(blue(k_view_bounds.x + 7.0f), well, 2.0f / 255);
      EXPECT_GT(blue(k_view_bounds.right() - 8.6f), well + 0.02f);
      EXPECT_NEAR(blue(k_view_bounds.right() - 7.0f), well, 2.0f / 255);
    }
  }
}

// A trace beyond its axis and a microphone dragged past the picture frozen at its press
// are painted inside the view only (its well's lip just below it included).
TEST(GraphViews, WhatLeavesThePlotStaysInsideTheBounds) {
  const Rectangle with_lip{k_bounds.x, k_bounds.y, k_bounds.width, k_bounds.height + 1};
  {
    SCOPED_TRACE("chorus voices at 60 ms");
    // Low in the window, so that the traces above a 40 ms axis would land in the image.
    const Rectangle low{20, 90, 320, 180};
    ChorusVoices v;
    v.delay = 60.0f;
    v.depth = 10.0f;
    v.voices = 4;
    v.color_a = theme::ACCENT;
    v.color_b = k_cyan;
    GraphRender render(low);
    const Image image = render.draw(v);
    EXPECT_EQ(testing::ink_outside(image, 1.0f, {low.x, low.y, low.width, low.height + 1},
                                   render.sentinel()),
              0.0f);
  }
  {
    SCOPED_TRACE("rotary microphone dragged out");
    sigwork::FxParams fx = testing::init_fx_params();
    fx.rotary.dist.set_value(0.5f);
    fx.rotary.spread.set_value(180.0f);
    const auto build = [&] {
      RotaryMics v;
      v.distance_param = &fx.rotary.dist;
      v.spread_param = &fx.rotary.spread;
      v.color = theme::ACCENT;
      v.distance = fx.rotary.dist.value();
      v.spread = fx.rotary.spread.value();
      return v;
    };
    const RotaryMics::Geometry g = build().geometry(k_bounds);
    const guikit::Point mic{g.cx, g.cy + 0.5f * g.scale};
    testing::WidgetFixture<> f([&] { return build().into_element(); }, k_bounds);
    f.press(mic.x, mic.y);
    // Out to the whole distance, which the frozen picture places below the view.
    const float dragged_y = g.cy + 2.0f * g.scale;
    ASSERT_GT(dragged_y, k_bounds.bottom() + 12.0f);
    f.move(mic.x, dragged_y);
    ASSERT_NEAR(fx.rotary.dist.value(), 2.0f, 0.05f);
    EXPECT_EQ(testing::ink_outside(f.render(), 1.0f, with_lip, {}), 0.0f);
    f.release();
  }
}

}  // namespace
}  // namespace faceplate
