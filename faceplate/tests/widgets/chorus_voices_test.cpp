/*
 * Draws ChorusVoices into images with known bounds and judges the result by its pixels: which
 * colour lies where, how far the trace swings and whether two drawings differ. The drawing tests
 * start from still(), whose zero depth gives a flat trace, and change the fields they are about.
 * Voice count and caption are checked through static functions without drawing. The last test uses
 * WidgetFixture in place of GraphRender because it needs a clock that it can move by hand.
 */
#include "faceplate/widgets/chorus_voices.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "graph_render.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

using namespace std::chrono_literals;

constexpr guikit::Color k_red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr guikit::Color k_blue{0.0f, 0.0f, 1.0f, 1.0f};
// Plot: x0 38, y0 22.5, 228 x 112; 20 ms at y 78.5.
const guikit::Rectangle k_bounds{0, 0.5f, 300, 150};

// With depth 0 the trace is a flat line at 20 ms, the middle of the 0..40 ms scale, so one pixel
// at y 78.5 is enough to read its colour.
ChorusVoices still(std::uint8_t voices) {
  ChorusVoices v;
  v.rate = 1.0f;
  v.depth = 0.0f;
  v.delay = 20.0f;
  v.spread = 1.0f;
  v.voices = voices;
  v.color_a = k_red;
  v.color_b = k_blue;
  return v;
}

TEST(ChorusVoices, VoiceCountAndCaption) {
  struct Case {
    std::uint8_t voices;
    int drawn;
    const char* caption;
  };
  // The count is held within 1..4: 0 is drawn as one voice, 5 and 255 as four. The caption is made
  // from the limited count, so it agrees with what is drawn.
  const Case cases[] = {{0, 1, "1 voice"},  {1, 1, "1 voice"},  {3, 3, "3 voices"},
                        {4, 4, "4 voices"}, {5, 4, "4 voices"}, {255, 4, "4 voices"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voices);
    EXPECT_EQ(ChorusVoices::drawn_voices(c.voices), c.drawn);
    EXPECT_EQ(ChorusVoices::caption(ChorusVoices::drawn_voices(c.voices)), c.caption);
  }
}

TEST(ChorusVoices, OneVoiceIsDrawnHalfwayBetweenTheColours) {
  for (std::uint8_t voices : {0, 1}) {
    SCOPED_TRACE(voices);
    ChorusVoices v = still(voices);
    testing::GraphRender render(k_bounds, {320, 170});
    const guikit::Image image = render.draw(v);
    testing::expect_color(testing::pixel_at(image, 1.0f, 150.0f, 78.5f), {0.5f, 0.0f, 0.5f, 1.0f},
                          0.03f);
  }
  // Two voices sit at the two ends: the one drawn last (right-most) is pure B.
  ChorusVoices two = still(2);
  // At depth 0 both voices lie on the same line, so this pixel shows the one painted last.
  testing::GraphRender render(k_bounds, {320, 170});
  testing::expect_color(testing::pixel_at(render.draw(two), 1.0f, 150.0f, 78.5f), k_blue, 0.03f);
}

TEST(ChorusVoices, DepthIsLimitedToTheDelayLessOneMillisecond) {
  // Depth 30 ms at a 10 ms delay swings 9 ms: the trace stays inside 1..19 ms.
  ChorusVoices v = still(1);
  v.delay = 10.0f;
  v.depth = 30.0f;
  testing::GraphRender render(k_bounds, {320, 170});
  const guikit::Image image = render.draw(v);
  // 40 ms over 112 pixels is 2.8 pixels per ms: 19 ms lies at y 81.3 and 1 ms at y 131.7.
  const auto yv = [](float ms) { return 22.5f + 112.0f * (1.0f - ms / 40.0f); };
  // The limits start inverted, so a drawing without purple fails both expectations below.
  float top = 1e9f, bottom = -1e9f;
  for (float y = 22.5f; y < 134.5f; y += 0.5f) {
    for (float x = 40.0f; x < 250.0f; x += 1.0f) {
      const guikit::Color c = testing::pixel_at(image, 1.0f, x, y);
      if (c.r > 0.3f && c.b > 0.3f && c.g < 0.2f) {  // the voice's purple
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  // The tolerance is less than one ms: a swing of 10 ms would put the top at y 78.5, 2.8 pixels
  // off.
  EXPECT_NEAR(top, yv(19.0f), 2.5f);
  EXPECT_NEAR(bottom, yv(1.0f), 2.5f);
}

TEST(ChorusVoices, ToneAtTwentyKilohertzOrMoreHidesTheInset) {
  const auto draw = [](float tone) {
    ChorusVoices v = still(1);
    v.tone = tone;
    testing::GraphRender render(k_bounds, {320, 170});
    return render.draw(v);
  };
  // The inset's box: 130 x 50 at the plot's top right.
  const guikit::Rectangle inset{38 + 228 - 138, 28.5f, 130, 50};
  // Counts the pixels of the inset's 6500 that are not exactly equal.
  const auto ink_differs = [&](const guikit::Image& a, const guikit::Image& b) {
    int n = 0;
    for (float y = inset.y; y < inset.bottom(); y += 1)
      for (float x = inset.x; x < inset.right(); x += 1)
        n += !(testing::pixel_at(a, 1.0f, x, y) == testing::pixel_at(b, 1.0f, x, y));
    return n;
  };
  const guikit::Image off = draw(20000.0f);
  EXPECT_EQ(ink_differs(off, draw(25000.0f)), 0);
  // Without this check the one above would also pass for an inset that is drawn whatever the tone.
  EXPECT_GT(ink_differs(off, draw(2000.0f)), 200);
}

TEST(ChorusVoices, AnimatesFromItsOwnClockAndRepeatsOnAFixedOne) {
  testing::WidgetFixture<> f(
      [] {
        ChorusVoices v = still(3);
        // A flat trace would look the same at every moment, so the test needs some depth.
        v.depth = 4.0f;
        v.phase = 0.3f;
        return std::move(v).into_element();
      },
      k_bounds, 1.0f, {320, 170});
  const guikit::Image first = f.render();
  const guikit::Image again = f.render();
  f.clock().advance(250ms);
  const guikit::Image later = f.render();
  int same = 0, moved = 0;
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      same += first.pixel(x, y) == again.pixel(x, y);
      moved += !(first.pixel(x, y) == later.pixel(x, y));
    }
  }
  // Two renders with no clock step between them must agree in every pixel.
  EXPECT_EQ(same, first.width() * first.height());
  EXPECT_GT(moved, 100);
}

}  // namespace
}  // namespace faceplate
