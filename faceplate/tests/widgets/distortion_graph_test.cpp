/*
 * Checks the distortion view first through its harmonic numbers, then through drawings probed for
 * colour and text. The view gives no access to its pane layout, so bar_layout() repeats the
 * arithmetic, and the helpers and tests that look for bars, numbers or legend rows depend on it: a
 * change to the panes in the view has to be made there too. The later tests repeat their checks at
 * several view sizes, because labels that fit in a wide column can collide in a narrow one.
 */
#include "faceplate/widgets/distortion_graph.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "faceplate/theme.hpp"
#include "graph_render.hpp"
#include "text_probe.hpp"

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
  // A shaper that treats both signs alike makes odd harmonics only; a bias of either sign shifts
  // the wave off centre and breaks that symmetry.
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
    // Index 0 is harmonic 1, so the odd indices 1, 3 and 5 are harmonics 2, 4 and 6.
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
  // Index 8 is the ninth harmonic. It is odd, so it is there to be compared even without a bias.
  EXPECT_LT(dark[8], bright[8] * 0.5f);
}

struct Bars {
  // `c` is the left edge of the right-hand column of panes, `column` the width given to one
  // harmonic, and `baseline` the y on which the bars stand.
  float c, column, baseline;
};

// Where the harmonic bars sit in the view's bounds (the view's pane layout).
Bars bar_layout(const guikit::Rectangle& bounds = k_dist_bounds) {
  const GraphFrame f = GraphFrame::inset(bounds);
  // For the default bounds, with a plot of 560 x 300 at 28, 28: m is min(276, 224) = 224, so c is
  // 284 and l is 296. That makes a column 19.7 pixels wide and puts the baseline at y 204.2. The
  // lower limits of 20 keep the sizes positive in very small bounds.
  const float m = std::max(std::min(f.ph - 24.0f, 0.4f * f.pw), 20.0f);
  const float c = f.x0 + 8.0f + m + 24.0f;
  const float l = std::max(f.right() - c - 8.0f, 20.0f);
  const float wave = 0.22f * (f.ph - 12.0f);
  const float hy = f.y0 + 14.0f + wave + 24.0f;
  return {c, l / 15.0f, hy + 0.26f * (f.ph - 12.0f)};
}

guikit::Color bar_colour(const guikit::Image& image, int harmonic) {
  // Harmonics count from 1, hence the -1; the +0.5 aims at the middle of the column. Half a pixel
  // above the baseline even a very short bar is met. This holds for the default bounds only.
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
  // A bias as small as 0.005 still counts as none, in the caption and in the colours.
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
    // The expected colours follow from the caption, so text and bars cannot disagree unnoticed.
    const bool cyan = std::string(c.caption) != "harmonics";
    for (int k = 2; k <= 15; ++k) {
      SCOPED_TRACE(k);
      const guikit::Color bar = bar_colour(image, k);
      if (cyan && k % 2 == 0) {
        EXPECT_TRUE(is_cyan(bar)) << bar.r << " " << bar.g << " " << bar.b;
      } else {
        // Covers the odd bars, and without a bias the even ones too. Those harmonics are then
        // close to zero, yet the foot of their bars must still show red.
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
  // Starts 16 pixels below the baseline, past the row of harmonic numbers, so cyan bars above are
  // not counted.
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
  // The crossover is set in both drawings, so it is `keep` alone that brings the cyan curve.
  v.keep = 0.0f;
  testing::GraphRender without(k_dist_bounds, {620, 360});
  EXPECT_EQ(cyan_filter_pixels(without.draw(v)), 0);
  v.keep = 0.5f;
  testing::GraphRender with(k_dist_bounds, {620, 360});
  EXPECT_GT(cyan_filter_pixels(with.draw(v)), 100);
}

// The view as the effect panel lays it out: in the editor at 900 x 580 (a right column of
// about 190 pixels), in a narrower panel, and in the editor at UiScale 1.75.
struct ViewSize {
  const char* name;
  guikit::Rectangle bounds;
};
constexpr ViewSize k_view_sizes[] = {
    {"900 x 580", {10, 10, 400, 280}},
    {"narrow", {10, 10, 300, 280}},
    {"UiScale 1.75", {10, 10, 700, 490}},
};

guikit::Image draw_view(const DistortionGraph& view, const guikit::Rectangle& bounds) {
  // Works on a copy, so the caller's view stays const. The image reaches 10 pixels past the bounds
  // on the right and at the bottom.
  DistortionGraph v = view;
  testing::GraphRender render(bounds, {bounds.right() + 10, bounds.bottom() + 10});
  return render.draw(v);
}

testing::TextLook graph_text(std::string content, guikit::Color color) {
  return {std::move(content), guikit::Font::mono(), 9.0f, color};
}

bool overlap(const guikit::Rectangle& a, const guikit::Rectangle& b) {
  // The comparisons are strict: rectangles that merely share an edge do not overlap.
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

TEST(DistortionGraph, FiltersLegendStaysClearOfTheTitleAndInsideThePane) {
  for (const ViewSize& size : k_view_sizes) {
    for (const float keep : {0.0f, 0.5f}) {
      SCOPED_TRACE(std::string(size.name) + (keep > 0 ? " with clean lows" : ""));
      DistortionGraph v;
      v.drive = 4.0f;
      v.color = k_dist_red;
      v.keep = keep;
      v.crossover = 200.0f;
      const guikit::Image image = draw_view(v, size.bounds);
      const Bars b = bar_layout(size.bounds);
      // The same 8 pixel margin as bar_layout() takes off when it works out the column's width.
      const float right = GraphFrame::inset(size.bounds).right() - 8.0f;  // the pane's edge
      // From under the harmonic numbers to three legend rows below the title.
      const guikit::Rectangle zone{size.bounds.x, b.baseline + 16, size.bounds.width, 50};
      testing::FoundText title;
      ASSERT_TRUE(testing::reads(image, graph_text("filters", theme::TEXT_DIM), zone, &title));
      std::vector<testing::TextLook> legend = {graph_text("tone + presence", k_dist_red),
                                               graph_text("low cut", {0.416f, 0.616f, 0.918f, 1})};
      if (keep > 0) legend.push_back(graph_text("clean lows", {0.133f, 0.788f, 0.863f, 1}));
      // Starts with the title and grows with each label found, so a label is compared with the
      // title and with all labels before it.
      std::vector<guikit::Rectangle> drawn = {title.ink};
      for (const testing::TextLook& label : legend) {
        SCOPED_TRACE(label.content);
        testing::FoundText found;
        ASSERT_TRUE(testing::reads(image, label, zone, &found));
        EXPECT_GE(found.ink.x, b.c);
        EXPECT_LE(found.ink.right(), right + 1);
        for (const guikit::Rectangle& other : drawn) EXPECT_FALSE(overlap(found.ink, other));
        drawn.push_back(found.ink);
      }
    }
  }
}

TEST(DistortionGraph, HarmonicNumbersStandApart) {
  struct Case {
    ViewSize size;
    int least_numbers;  // how many of the 15 columns are numbered at least
  };
  // By bar_layout() the columns are about 12.7, 8.7 and 24.7 pixels wide. Two characters of 5.4
  // pixels already exceed the narrow column, so there some numbers have to be left out.
  const Case cases[] = {{k_view_sizes[0], 8}, {k_view_sizes[1], 5}, {k_view_sizes[2], 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.name);
    DistortionGraph v;
    v.color = k_dist_red;
    const guikit::Image image = draw_view(v, c.size.bounds);
    const Bars b = bar_layout(c.size.bounds);
    std::vector<std::pair<int, guikit::Rectangle>> numbers;
    for (int k = 1; k <= 15; ++k) {
      const float centre = b.c + (static_cast<float>(k) - 0.5f) * b.column;
      // Three columns wide, because a number may be broader than its own column.
      const guikit::Rectangle under_column{centre - 1.5f * b.column, b.baseline + 1, 3 * b.column,
                                           16};
      const std::optional<testing::FoundText> found =
          testing::find_text(image, graph_text(std::to_string(k), theme::HINT), under_column);
      // A column without a readable number is skipped and not a failure; the list holds the
      // numbers that were read, in rising order.
      if (!found || found->error > testing::k_read_error) continue;
      // The wide search box could catch a neighbour's digits; being within 2 pixels of the centre
      // ties the number to its column.
      EXPECT_NEAR(found->ink.center().x, centre, 2.0f) << k;
      numbers.emplace_back(k, found->ink);
    }
    // Must stop the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front().first, 1);  // the fundamental is always numbered
    EXPECT_GE(static_cast<int>(numbers.size()), c.least_numbers);
    // Neighbouring numbers keep at least a character's width (5.4 pixels) between their
    // ink, so that "10" and "11" never read as "1011".
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      SCOPED_TRACE(numbers[i].first);
      EXPECT_GE(numbers[i].second.x - numbers[i - 1].second.right(), 5.0f);
    }
  }
}

}  // namespace
}  // namespace faceplate
