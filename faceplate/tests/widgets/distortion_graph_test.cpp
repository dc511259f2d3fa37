#include "faceplate/widgets/distortion_graph.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graph_render.hpp"

namespace faceplate {
namespace {

constexpr guikit::Color k_dist_red{1.0f, 0.0f, 0.0f, 1.0f};
// Plot: x0 28, y0 28, 560 x 300.
const guikit::Rectangle k_dist_bounds{20, 20, 576, 316};

TEST(DistortionGraph, EvenHarmonicsComeOnlyWithABias) {
  struct Case {
    const char* name;
    std::uint8_t shape;
    float drive, bias;
    bool even;
  };
  const Case cases[] = {
      {"soft, no bias", 0, 6.0f, 0.0f, false},
      {"hard, no bias", 1, 10.0f, 0.0f, false},
      {"fold, no bias", 2, 8.0f, 0.0f, false},
      {"soft with bias", 0, 6.0f, 0.4f, true},
      {"hard with negative bias", 1, 10.0f, -0.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = distortion_harmonics(c.shape, c.drive, c.bias, 1.0f, 0.0f);
    EXPECT_GT(h[0], 0.5f);   // the fundamental
    EXPECT_GT(h[2], 0.02f);  // a driven shaper makes a third harmonic
    const float even = std::max({h[1], h[3], h[5]});
    if (c.even) {
      EXPECT_GT(even, 0.02f);
    } else {
      EXPECT_LT(even, 1e-4f);
    }
  }
  // The tone stage darkens the upper harmonics.
  const auto bright = distortion_harmonics(0, 6.0f, 0.0f, 1.0f, 0.0f);
  const auto dark = distortion_harmonics(0, 6.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_LT(dark[8], bright[8] * 0.5f);
}

struct Bars {
  float c, column, baseline;
};

// Where the harmonic bars sit in k_dist_bounds (the view's pane layout).
Bars bar_layout() {
  const GraphFrame f = GraphFrame::inset(k_dist_bounds);
  const float m = std::max(std::min(f.ph - 24.0f, 0.4f * f.pw), 20.0f);
  const float c = f.x0 + 8.0f + m + 24.0f;
  const float l = std::max(f.right() - c - 8.0f, 20.0f);
  const float wave = 0.22f * (f.ph - 12.0f);
  const float hy = f.y0 + 14.0f + wave + 24.0f;
  return {c, l / 15.0f, hy + 0.26f * (f.ph - 12.0f)};
}

guikit::Color bar_colour(const guikit::Image& image, int harmonic) {
  const Bars b = bar_layout();
  return testing::pixel_at(image, 1.0f, b.c + (harmonic - 1 + 0.5f) * b.column, b.baseline - 0.5f);
}

// Hues as the bars show them over the well, at alpha down to 0.35.
bool is_cyan(guikit::Color c) {
  return c.g > 0.15f && c.b > 0.15f && c.r < 0.5f * c.g;
}
bool is_red(guikit::Color c) {
  return c.r > 0.2f && c.g < 0.5f * c.r;
}

TEST(DistortionGraph, EvenBarsTurnCyanOnlyWithABias) {
  struct Case {
    float bias;
    const char* caption;
  };
  const Case cases[] = {{0.0f, "harmonics"},
                        {0.005f, "harmonics"},
                        {0.3f, "harmonics (even in cyan)"},
                        {-0.3f, "harmonics (even in cyan)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bias);
    EXPECT_EQ(std::string(DistortionGraph::harmonics_caption(c.bias)), c.caption);
    DistortionGraph v;
    v.drive = 8.0f;
    v.tone = 1.0f;
    v.bias = c.bias;
    v.color = k_dist_red;
    testing::GraphRender render(k_dist_bounds, {620, 360});
    const guikit::Image image = render.draw(v);
    const bool cyan = std::string(c.caption) != "harmonics";
    for (int k = 2; k <= 15; ++k) {
      SCOPED_TRACE(k);
      const guikit::Color bar = bar_colour(image, k);
      if (cyan && k % 2 == 0) {
        EXPECT_TRUE(is_cyan(bar)) << bar.r << " " << bar.g << " " << bar.b;
      } else {
        EXPECT_TRUE(is_red(bar));
      }
    }
    // The fundamental is grey.
    const guikit::Color first = bar_colour(image, 1);
    EXPECT_NEAR(first.r, first.b, 0.1f);
  }
}

// Cyan ink in the filters pane (below the harmonics' numbers).
int cyan_filter_pixels(const guikit::Image& image) {
  const Bars b = bar_layout();
  int n = 0;
  for (float y = b.baseline + 16; y < k_dist_bounds.bottom(); y += 1) {
    for (float x = b.c - 2; x < k_dist_bounds.right(); x += 1) {
      n += is_cyan(testing::pixel_at(image, 1.0f, x, y));
    }
  }
  return n;
}

TEST(DistortionGraph, CleanLowsAppearOnlyWhenKept) {
  DistortionGraph v;
  v.drive = 4.0f;
  v.color = k_dist_red;
  v.crossover = 200.0f;
  v.keep = 0.0f;
  testing::GraphRender without(k_dist_bounds, {620, 360});
  EXPECT_EQ(cyan_filter_pixels(without.draw(v)), 0);
  v.keep = 0.5f;
  testing::GraphRender with(k_dist_bounds, {620, 360});
  EXPECT_GT(cyan_filter_pixels(with.draw(v)), 100);
}

}  // namespace
}  // namespace faceplate
