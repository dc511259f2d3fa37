#include "faceplate/widgets/reverb_echo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "faceplate/theme.hpp"
#include "graph_fx.hpp"
#include "graph_render.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

constexpr guikit::Color k_echo_red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr guikit::Color k_echo_blue{0.0f, 0.0f, 1.0f, 1.0f};
// Plot: x0 28, y0 28, 640 x 160, middle line at 108.
const guikit::Rectangle k_echo_bounds{20, 20, 656, 176};
// Below a bar's red (or blue): the well and its faint time lines (#1C1F23) stay under it.
constexpr float k_no_bar = 0.2f;

ReverbEcho view() {
  ReverbEcho v;
  v.color_a = k_echo_red;
  v.color_b = k_echo_blue;
  v.size = 0.5f;
  v.damp = 0.5f;
  v.stereo_width = 1.0f;
  v.predelay = 0.0f;
  v.type = 1;
  return v;
}

std::uint32_t rebuilds(testing::GraphRender& render) {
  return render.tree().get<ReverbEcho::State>().cache.rebuilds;
}

TEST(ReverbEcho, OnlyAKeyStepRebuildsTheEnvelope) {
  struct Step {
    const char* name;
    std::function<void(ReverbEcho&)> change;
    bool rebuild;
  };
  // Each step changes the view of the step before it.
  const Step steps[] = {
      {"colours and the handle",
       [](ReverbEcho& v) {
         v.color_a = k_echo_blue;
         v.predelay_param = nullptr;
       },
       false},
      {"size under half a step", [](ReverbEcho& v) { v.size = 0.5f + 0.4f / 200; }, false},
      {"size over half a step", [](ReverbEcho& v) { v.size = 0.5f + 0.6f / 200; }, true},
      {"damping", [](ReverbEcho& v) { v.damp = 0.2f; }, true},
      {"width", [](ReverbEcho& v) { v.stereo_width = 0.3f; }, true},
      {"pre-delay under half a millisecond", [](ReverbEcho& v) { v.predelay = 0.0004f; }, false},
      {"pre-delay by a millisecond", [](ReverbEcho& v) { v.predelay = 0.0014f; }, true},
      {"type", [](ReverbEcho& v) { v.type = 2; }, true},
      {"an unknown type is Room", [](ReverbEcho& v) { v.type = 0; }, true},
      {"type 7 draws as Room too", [](ReverbEcho& v) { v.type = 7; }, false},
      {"the bounds", [](ReverbEcho& v) { v.width = guikit::Length::fixed(300); }, false},
  };
  testing::GraphRender render(k_echo_bounds, {700, 220});
  ReverbEcho v = view();
  render.draw(v);
  ASSERT_EQ(rebuilds(render), 1u);
  std::uint32_t expected = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change(v);
    ReverbEcho next = v;
    render.draw(next);
    expected += s.rebuild ? 1 : 0;
    EXPECT_EQ(rebuilds(render), expected);
  }
}

TEST(ReverbEcho, PreDelayOfAQuarterSecondSitsAtAnEighthOfTheWidth) {
  sigwork::FxParams fx = testing::init_fx_params();
  ReverbEcho v = view();
  v.predelay_param = &fx.reverb.pre;
  v.predelay = 0.25f;
  testing::GraphRender render(k_echo_bounds, {700, 220});
  const guikit::Image image = render.draw(v);
  const float x = 28.0f + 640.0f / 8.0f;
  testing::expect_color(testing::pixel_at(image, 1.0f, x, 108.0f), k_echo_red);
  // The marker, grey, runs the plot's height above the handle.
  const guikit::Color marker = testing::pixel_at(image, 1.0f, x, 40.0f);
  EXPECT_GT(marker.r, 0.12f);
  EXPECT_NEAR(marker.r, marker.b, 0.05f);
  // Everything before the pre-delay is silent: no bars left of the marker.
  for (float px = 30.0f; px < x - 12.0f; px += 1.0f) {
    EXPECT_LT(testing::pixel_at(image, 1.0f, px, 100.0f).r, k_no_bar) << px;
    EXPECT_LT(testing::pixel_at(image, 1.0f, px, 116.0f).b, k_no_bar) << px;
  }
  EXPECT_GT(testing::pixel_at(image, 1.0f, x + 20.0f, 100.0f).r, 0.4f);
  EXPECT_GT(testing::pixel_at(image, 1.0f, x + 20.0f, 116.0f).b, 0.4f);
}

// Fills the cache with an envelope of our own for the view's key, so it is drawn as is.
void plant(testing::GraphRender& render, ReverbEcho& v, const ReverbEnvelope& envelope) {
  render.draw(v);
  render.tree().get<ReverbEcho::State>().cache.envelope = envelope;
}

TEST(ReverbEcho, AllZeroEnvelopeDrawsNoBars) {
  ReverbEcho v = view();
  testing::GraphRender render(k_echo_bounds, {700, 220});
  plant(render, v, ReverbEnvelope(k_reverb_envelope_bins, {0.0f, 0.0f}));
  const guikit::Image image = render.draw(v);
  for (float x = 30.0f; x < 640.0f; x += 2.0f) {
    EXPECT_LT(testing::pixel_at(image, 1.0f, x, 100.0f).r, k_no_bar) << x;
    EXPECT_LT(testing::pixel_at(image, 1.0f, x, 116.0f).b, k_no_bar) << x;
  }
}

TEST(ReverbEcho, BarsMeetWithoutSeamsAtEveryDeviceScale) {
  // Every bin at the peak: bars of the full half height (82 px) in every column.
  ReverbEcho v = view();
  for (const float scale : {1.0f, 1.25f, 1.75f}) {
    SCOPED_TRACE(scale);
    testing::GraphRender render(k_echo_bounds, {700, 220});
    plant(render, v, ReverbEnvelope(k_reverb_envelope_bins, {0.5f, 0.5f}));
    const guikit::Image image = render.draw(v, scale);
    // Rows through both channels' bars, from past the pre-delay marker at 0 s to the
    // first time line at 0.5 s (x 188).
    for (const float y : {70.0f, 150.0f}) {
      SCOPED_TRACE(y);
      const int row = static_cast<int>(y * scale);
      const int first = static_cast<int>(std::ceil(31 * scale));
      const guikit::Color expected = image.pixel(first, row);
      EXPECT_GT(std::max(expected.r, expected.b), 0.6f);
      for (int x = first + 1; x < static_cast<int>(185 * scale); ++x)
        testing::expect_color(image.pixel(x, row), expected);
    }
  }
}

TEST(ReverbEcho, NarrowPlotShowsEachColumnsLeftEdgeBin) {
  // 240 columns over 480 bins: column i shows bin 2i. The loudest bin (1) falls between
  // columns, bin 2 lands in column 1.
  ReverbEnvelope envelope(k_reverb_envelope_bins, {0.001f, 0.001f});
  envelope[1] = {1.0f, 1.0f};
  envelope[2] = {0.5f, 0.5f};
  ReverbEcho v = view();
  const guikit::Rectangle narrow{20, 20, 256, 176};
  testing::GraphRender render(narrow, {300, 220});
  plant(render, v, envelope);
  const guikit::Image image = render.draw(v);
  // Bin 0 lies 60 dB under the peak: below the 54 dB shown (only the grey pre-delay marker
  // at 0 s covers that column).
  const guikit::Color first = testing::pixel_at(image, 1.0f, 28.5f, 104.0f);
  EXPECT_NEAR(first.r, first.b, 0.05f);
  // Bin 2 at -6 dB: a bar of 0.89 of the half height (74 px) over column 1.
  EXPECT_GT(testing::pixel_at(image, 1.0f, 29.5f, 104.0f).r, 0.6f);
  EXPECT_GT(testing::pixel_at(image, 1.0f, 29.5f, 108.0f - 60.0f).r, 0.6f);
  EXPECT_LT(testing::pixel_at(image, 1.0f, 29.5f, 108.0f - 70.0f).r, 0.1f);
  EXPECT_GT(testing::pixel_at(image, 1.0f, 29.5f, 112.0f).b, 0.6f);
}

TEST(ReverbEcho, HandleDragSetsThePreDelayAndDoubleClickResetsIt) {
  sigwork::FxParams fx = testing::init_fx_params();
  fx.reverb.pre.set_value(0.05f);
  testing::WidgetFixture<> f(
      [&] {
        ReverbEcho v = view();
        v.predelay_param = &fx.reverb.pre;
        v.predelay = fx.reverb.pre.value();
        return std::move(v).into_element();
      },
      k_echo_bounds, 1.0f, {700, 220});
  const float x = 28.0f + 0.025f * 640.0f;
  f.press(x, 109.0f);
  EXPECT_TRUE(f.captured());
  f.move(28.0f + 0.1f * 640.0f, 40.0f);  // only sideways counts: 0.2 s
  EXPECT_NEAR(fx.reverb.pre.value(), 0.2f, 1e-4f);
  f.move(700.0f, 40.0f);  // past the range's top
  EXPECT_FLOAT_EQ(fx.reverb.pre.value(), 0.25f);
  f.release();
  EXPECT_TRUE(f.captured());
  const auto got = testing::gestures(f.take_messages());
  EXPECT_EQ(got.front(), testing::begin(fx.reverb.pre));
  EXPECT_EQ(got.back(), testing::end(fx.reverb.pre));

  const float end_x = 28.0f + 0.125f * 640.0f;
  f.click(end_x, 108.0f);
  f.press(end_x, 108.0f);
  f.release();
  EXPECT_FLOAT_EQ(fx.reverb.pre.value(), fx.reverb.pre.default_value());
}

}  // namespace
}  // namespace faceplate
