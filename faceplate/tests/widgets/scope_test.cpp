// The header's oscilloscope drawn offscreen from a filled ring.
#include "faceplate/widgets/scope.hpp"

#include <gtest/gtest.h>

#include <guikit/renderer.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr guikit::Color k_trace{1.0f, 0.0f, 0.0f, 1.0f};

bool is_trace(guikit::Color c) {
  return c.r > 0.6f && c.g < 0.15f && c.b < 0.15f;  // the well around it is grey
}

// The size is in logical pixels, while pixel() on the returned image counts device pixels, so
// callers multiply their coordinates by device_scale.
guikit::Image draw_scope(std::shared_ptr<sigwork::OscBuffer> ring, float width, float height,
                         float device_scale = 1.0f) {
  faceplate::Scope scope = faceplate::Scope(std::move(ring))
                               .width(guikit::Length::fixed(width))
                               .height(guikit::Length::fixed(height))
                               .color(k_trace);
  guikit::Tree tree = guikit::Tree::make(scope);
  // Layout has to come before draw, which takes the resulting node; the same tree serves both.
  // With no limits given, the fixed lengths decide the size.
  const guikit::Node node = scope.layout(tree, guikit::Limits::none());
  return guikit::render_offscreen({width, height}, device_scale, [&](guikit::Renderer& r) {
    scope.draw(tree, r, {}, guikit::Layout(node), guikit::Cursor::unavailable(),
               {0, 0, width, height});
  });
}

std::shared_ptr<sigwork::OscBuffer> ring_of(float value) {
  auto ring = std::make_shared<sigwork::OscBuffer>();
  // k_ring pushes go once round the buffer, so the plot shows this value alone.
  for (std::size_t i = 0; i < sigwork::OscBuffer::k_ring; ++i) ring->push(value);
  return ring;
}

TEST(Scope, ClampsSamplesBeyondFullScale) {
  // 112 x 32: the plot is 96 x 16 from (8, 8), centre y 16, full scale 7.2 px.
  struct Case {
    float value;
    int trace_row;
    int clear_row;
  };
  // Full scale ends at 16 - 7.2 = 8.8 above and 16 + 7.2 = 23.2 below, so the line covers row 9 or
  // row 23. 2.0 has to land on the same row as 1.0, with the row two further out left clear.
  for (const Case c : {Case{2.0f, 9, 7}, Case{1.0f, 9, 7}, Case{-2.0f, 23, 25}}) {
    SCOPED_TRACE(c.value);
    const guikit::Image image = draw_scope(ring_of(c.value), 112, 32);
    // The first, a middle and the last column of the plot, which spans x 8 to 104.
    for (const int x : {8, 50, 103}) {
      EXPECT_TRUE(is_trace(image.pixel(x, c.trace_row))) << x;
      EXPECT_FALSE(is_trace(image.pixel(x, c.clear_row))) << x;
      // The centre row stays free: a steady value draws no stroke back to zero.
      EXPECT_FALSE(is_trace(image.pixel(x, 16))) << x;
    }
  }
}

TEST(Scope, ColumnsWithoutSamplesSitOnTheCentreLine) {
  // 1200 columns for 1024 samples: some columns hold none.
  const guikit::Image image = draw_scope(ring_of(0.0f), 1216, 32);
  int traced = 0;
  for (int x = 8; x < 1208; ++x) {
    traced += is_trace(image.pixel(x, 16));
    EXPECT_FALSE(is_trace(image.pixel(x, 12))) << x;
  }
  EXPECT_EQ(traced, 1200);
}

TEST(Scope, SilenceIsOneUnbrokenLineAtEveryDeviceScale) {
  for (const float scale : {1.0f, 1.25f, 1.75f}) {
    SCOPED_TRACE(scale);
    const guikit::Image image = draw_scope(ring_of(0.0f), 112, 32, scale);
    // Each device column of the plot (8 to 104) shows the same trace across the rows
    // around the centre (16): no column lighter, thinner or shifted.
    const auto column = [&](int x) {
      std::vector<guikit::Color> rows;
      for (int y = static_cast<int>(12 * scale); y < static_cast<int>(21 * scale); ++y)
        rows.push_back(image.pixel(x, y));
      return rows;
    };
    // The plot's first device column is the reference for the rest; at 1.75 the columns run from
    // 14 to 181.
    const int first = static_cast<int>(std::ceil(8 * scale));
    const std::vector<guikit::Color> expected = column(first);
    // Without this, columns that are all blank would match each other and pass.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), is_trace));
    for (int x = first + 1; x < static_cast<int>(104 * scale); ++x) {
      const std::vector<guikit::Color> rows = column(x);
      for (std::size_t y = 0; y < rows.size(); ++y) {
        // The slack of 1.5 levels out of 255 admits a rounding difference of one level.
        EXPECT_NEAR(rows[y].r, expected[y].r, 1.5f / 255) << x << ", " << y;
        EXPECT_NEAR(rows[y].a, expected[y].a, 1.5f / 255) << x << ", " << y;
      }
    }
  }
}

}  // namespace
