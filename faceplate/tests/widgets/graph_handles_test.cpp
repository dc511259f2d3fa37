// The round handle of the filter, delay and reverb views: radius 5 at rest, 6.5 inside a
// radius-11 ring while hovered or dragged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "faceplate/widgets/delay_taps.hpp"
#include "faceplate/widgets/filter_curve.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "faceplate/widgets/reverb_echo.hpp"
#include "graph_fx.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

constexpr guikit::Color k_red{1.0f, 0.0f, 0.0f, 1.0f};
// Plot: x0 28, y0 28, 320 x 200.
const guikit::Rectangle k_bounds{20, 20, 336, 216};
const GraphFrame k_frame = GraphFrame::inset(k_bounds);

struct Case {
  const char* name;
  std::function<guikit::Element<ParamMessage>(sigwork::FxParams&)> build;
  guikit::Point handle;
  guikit::Vector away;  // a direction from the handle with nothing else drawn in red
};

TEST(GraphHandles, GrowAndRingWhileHovered) {
  const Case cases[] = {
      {"filter cutoff",
       [](sigwork::FxParams& fx) {
         FilterCurve v;
         v.cutoff_param = &fx.filter.cutoff;
         v.resonance_param = &fx.filter.res;
         v.color = k_red;
         v.cutoff = 1000.0f;
         v.resonance = 0.3f;
         v.mode = 2;  // band pass: the handle on the 0 dB line
         return std::move(v).into_element();
       },
       {k_frame.x0 + freq_to_axis(1000.0f) * k_frame.pw, k_frame.y0 + 0.2f * k_frame.ph},
       {0, -1}},
      {"delay echo point",
       [](sigwork::FxParams& fx) {
         DelayTaps v;
         v.time_param = &fx.delay.time;
         v.feedback_param = &fx.delay.fb;
         v.color = k_red;
         v.time = 1.0f;
         v.feedback = 0.5f;
         return std::move(v).into_element();
       },
       // Half the 2 s axis; -6 dB is 0.875 of the bars' 0.9 of the plot height.
       {k_frame.x0 + 0.5f * k_frame.pw,
        k_frame.bottom() - 0.9f * k_frame.ph * (1.0f + 20.0f * std::log10(0.5f) / 48.0f)},
       {0, -1}},
      {"reverb pre-delay",
       [](sigwork::FxParams& fx) {
         ReverbEcho v;
         v.predelay_param = &fx.reverb.pre;
         v.color_a = k_red;
         v.color_b = {0, 0, 1, 1};
         v.predelay = 0.2f;
         return std::move(v).into_element();
       },
       {k_frame.x0 + 0.1f * k_frame.pw, k_frame.y0 + 0.5f * k_frame.ph},
       {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sigwork::FxParams fx = testing::init_fx_params();
    testing::WidgetFixture<> f([&] { return c.build(fx); }, k_bounds);
    const auto red_at = [&](const guikit::Image& image, float distance) {
      return testing::pixel_at(image, 1.0f, c.handle.x + c.away.x * distance,
                               c.handle.y + c.away.y * distance)
          .r;
    };
    const guikit::Image idle = f.render();
    EXPECT_GT(red_at(idle, 0.0f), 0.9f);
    EXPECT_GT(red_at(idle, 4.0f), 0.8f);
    EXPECT_LT(red_at(idle, 6.0f), 0.3f);
    EXPECT_LT(red_at(idle, 11.0f), 0.3f);
    f.move(c.handle.x + 3, c.handle.y);
    EXPECT_EQ(f.interaction(), guikit::Interaction::Grab);
    const guikit::Image hovered = f.render();
    EXPECT_GT(red_at(hovered, 5.6f), 0.8f);
    EXPECT_LT(red_at(hovered, 8.0f), 0.3f);
    EXPECT_GT(red_at(hovered, 11.0f), 0.3f);
    EXPECT_LT(red_at(hovered, 13.5f), 0.3f);
  }
}

}  // namespace
}  // namespace faceplate
