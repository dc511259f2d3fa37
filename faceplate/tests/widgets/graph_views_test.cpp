// Properties every graph view shares: it draws at both device scales without the UI scale,
// keeps a plot in tiny bounds, and survives non-finite inputs without stray drawing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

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

TEST(GraphViews, TinyBoundsStillDrawAPlot) {
  const Rectangle tiny[] = {{30, 30, 12, 40}, {30, 30, 60, 10}, {30, 30, 16, 16}, {30, 30, 1, 1}};
  for (const View& view : k_views) {
    for (const Rectangle& b : tiny) {
      SCOPED_TRACE(std::string(view.name) + " " + std::to_string(b.width) + "x" +
                   std::to_string(b.height));
      const Image image = draw_view(view, Values::Strong, 1.0f, 1.0f, b);
      (void)image;
    }
  }
  for (const Rectangle& b : tiny) {
    const GraphFrame f = GraphFrame::inset(b);
    EXPECT_GE(f.pw, 1.0f);
    EXPECT_GE(f.ph, 1.0f);
    EXPECT_EQ(f.x0, b.x + 8.0f);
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

}  // namespace
}  // namespace faceplate
