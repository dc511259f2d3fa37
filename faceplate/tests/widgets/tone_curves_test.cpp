// The tone curves graph drawn offscreen and probed by colour, and the fill column's
// layout in bounded and unbounded room.
#include "faceplate/widgets/tone_curves.hpp"

#include "element_probe.hpp"
#include "paint_probe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using faceplate::FillColumn;
using faceplate::Spacer;
using faceplate::ToneCurve;
using faceplate::ToneCurves;
using faceplate::testing::draw_element;
using guikit::Length;

constexpr guikit::Color k_red{1, 0, 0, 1};
constexpr guikit::Color k_green{0, 1, 0, 1};
constexpr guikit::Color k_blue{0, 0, 1, 1};
constexpr guikit::Size k_window{300, 120};
// The plot of a widget filling k_window: inset 8.
constexpr float k_left = 8, k_top = 8, k_bottom = 112;
constexpr float k_inf = std::numeric_limits<float>::infinity();

// How strongly a pixel shows one primary colour over the dark well.
float primary(guikit::Color p, guikit::Color c) {
  return c.r > 0   ? p.r - std::max(p.g, p.b)
         : c.g > 0 ? p.g - std::max(p.r, p.b)
                   : p.b - std::max(p.r, p.g);
}

// The strongest showing of `c` over a logical rectangle.
float strongest(const guikit::Image& image, guikit::Rectangle r, guikit::Color c) {
  float best = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
      best = std::max(best, primary(image.pixel(x, y), c));
  return best;
}

guikit::Image draw_curves(std::vector<ToneCurve> curves, guikit::Size window = k_window) {
  return draw_element(guikit::AnyElement(ToneCurves(std::move(curves))), window).image;
}

TEST(ToneCurves, ASkippedCurveLeavesItsLabelRowEmptyAndTheNextKeepsItsOwn) {
  // Flat at -40 dB, far below the label rows.
  const std::vector<float> low(20, -40.0f);
  const guikit::Image image =
      draw_curves({{low, "AAAA", k_red}, {{-40.0f}, "BBBB", k_green}, {low, "CCCC", k_blue}});
  struct Case {
    const char* name;
    guikit::Color color;
    float row;  // T + 8 + 12k
    bool shown;
  };
  const Case cases[] = {
      {"first label", k_red, k_top + 8, true},
      {"one-value curve", k_green, k_top + 20, false},
      {"third label in row 2", k_blue, k_top + 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float ink = strongest(image, {k_left + 6, c.row - 4, 40, 8}, c.color);
    if (c.shown) {
      EXPECT_GT(ink, 0.3f);
    } else {
      EXPECT_LT(ink, 0.05f);
    }
  }
  // The third label is not in the second row, the skipped curve not drawn anywhere.
  EXPECT_LT(strongest(image, {k_left + 6, k_top + 16, 40, 8}, k_blue), 0.05f);
  EXPECT_LT(strongest(image, {0, 0, k_window.width, k_window.height}, k_green), 0.05f);
}

TEST(ToneCurves, LevelsThatAreNotFinitePlotOnTheBottomEdge) {
  struct Case {
    const char* name;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"+inf", {k_inf, k_inf, k_inf}},
      {"NaN", {std::nanf(""), std::nanf(""), std::nanf("")}},
      {"-inf", {-k_inf, -k_inf, -k_inf}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const guikit::Image image = draw_curves({{c.values, "", k_red}});
    EXPECT_GT(strongest(image, {100, k_bottom - 1.5f, 100, 3}, k_red), 0.3f);
    // Nothing above the bottom edge: no stroke at the top, no area fill.
    EXPECT_LT(strongest(image, {100, k_top, 100, k_bottom - k_top - 3}, k_red), 0.02f);
  }
}

TEST(ToneCurves, OnlyALoneCurveFillsTheAreaBelowIt) {
  const std::vector<float> flat(10, 0.0f);  // 0 dB: a ninth of the way down
  const std::vector<float> floor(10, -48.0f);
  struct Case {
    const char* name;
    std::vector<ToneCurve> curves;
    bool filled;
  };
  const Case cases[] = {
      {"one curve", {{flat, "", k_red}}, true},
      {"two curves", {{flat, "", k_red}, {floor, "", k_blue}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const guikit::Image image = draw_curves(c.curves);
    const float below = strongest(image, {150, 70, 4, 4}, k_red);
    if (c.filled) {
      EXPECT_GT(below, 0.06f);  // 0.12 alpha over the well
      EXPECT_LT(below, 0.2f);
    } else {
      EXPECT_LT(below, 0.01f);
    }
  }
}

TEST(ToneCurves, APlotNarrowerThanTwoPixelsStillDrawsItsCurve) {
  // 17 wide: the plot is 1 pixel, sampled in two columns.
  const guikit::Image image = draw_curves({{{0.0f, 0.0f}, "", k_red}}, {17, 120});
  const float y = k_top + 6.0f / 54.0f * (120 - 16);
  EXPECT_GT(strongest(image, {7, y - 1.5f, 4, 3}, k_red), 0.3f);
}

TEST(FillColumn, MiddleGetsTheSquareTheOtherTwoLeaveCappedAndNeverNegative) {
  struct Case {
    const char* name;
    guikit::Limits limits;
    float top, bottom, spacing;
    float side;
  };
  const Case cases[] = {
      {"unbounded", guikit::Limits::none(), 20, 30, 6, 240},
      {"narrow", guikit::Limits({0, 0}, {100, 400}), 20, 30, 6, 100},
      {"short", guikit::Limits({0, 0}, {300, 200}), 20, 30, 6, 138},
      {"roomy, capped", guikit::Limits({0, 0}, {600, 600}), 20, 30, 6, 240},
      {"top and bottom too tall", guikit::Limits({0, 0}, {100, 100}), 60, 60, 6, 0},
      {"width only", guikit::Limits({0, 0}, {90, guikit::k_unbounded}), 20, 30, 6, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillColumn column(Spacer(Length::fill(), Length::fixed(c.top)),
                      Spacer(Length::fill(), Length::fill()),
                      Spacer(Length::fill(), Length::fixed(c.bottom)), c.spacing, 240);
    guikit::Tree tree = guikit::Tree::make(column);
    const guikit::Node node = column.layout(tree, c.limits);
    ASSERT_EQ(node.children().size(), 3u);
    const guikit::Rectangle middle = node.children()[1].bounds();
    EXPECT_FLOAT_EQ(middle.width, c.side);
    EXPECT_FLOAT_EQ(middle.height, c.side);
    EXPECT_FLOAT_EQ(middle.y, c.top + c.spacing);
    EXPECT_FLOAT_EQ(node.children()[2].bounds().y, c.top + c.side + 2 * c.spacing);
    EXPECT_FLOAT_EQ(node.size().width, c.side);
    EXPECT_FLOAT_EQ(node.size().height, c.top + c.side + c.bottom + 2 * c.spacing);
  }
}

}  // namespace
