/*
 * Checks the flanger view from three sides: its level and caption functions by number, its
 * animation through a fixture whose clock the test moves, and its drawn curves by pixel. The
 * drawing tests share one half-mixed setting with pure red and blue curves, and the builder gives
 * the same fields each time, so a change between renders can only come from the clock.
 */
#include "faceplate/widgets/flanger_comb.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "graph_render.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

using namespace std::chrono_literals;

constexpr guikit::Color k_comb_red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr guikit::Color k_comb_blue{0.0f, 0.0f, 1.0f, 1.0f};
const guikit::Rectangle k_comb_bounds{10, 10, 400, 240};

// Sizes are not compared: b must be at least as large as a.
bool same_pixels(const guikit::Image& a, const guikit::Image& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    }
  }
  return true;
}

TEST(FlangerComb, CombLevelsOfTheFeedbackLoop) {
  struct Case {
    const char* name;
    float freq, delay, mix, feedback, damp;
    float db;
  };
  // Delays are in samples at 48 kHz, so 48 of them space the comb at 48000 / 48 = 1000 Hz. At 500
  // Hz the delayed half cancels the dry half, and the level stops at -60 dB instead of minus
  // infinity. Feedback 0.5 on the spacing gives 1 / (1 - 0.5) = 2, or 6.02 dB.
  const Case cases[] = {
      {"mix 0 is flat", 3000, 48, 0.0f, 0.9f, 20000, 0.0f},
      {"mix 0 is flat at 0 Hz too", 0, 48, 0.0f, 0.9f, 3000, 0.0f},
      {"half mix: a notch at half the comb spacing", 500, 48, 0.5f, 0.0f, 20000, -60.0f},
      {"half mix: full level on the spacing", 1000, 48, 0.5f, 0.0f, 20000, 0.0f},
      {"fully wet without feedback is a plain delay", 777, 48, 1.0f, 0.0f, 20000, 0.0f},
      {"feedback resonates on the spacing", 1000, 48, 1.0f, 0.5f, 20000, 6.0206f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(flanger_comb_level_db(c.freq, c.delay, c.mix, c.feedback, c.damp), c.db, 0.01f);
  }
  // The low pass in the loop is gone from 20 kHz up.
  const float open = flanger_comb_level_db(9000, 48, 1.0f, 0.7f, 20000);
  EXPECT_FLOAT_EQ(flanger_comb_level_db(9000, 48, 1.0f, 0.7f, 30000), open);
  // 9000 Hz is nine times the spacing, a peak of the loop, so a loss inside it shows. The filter
  // drops out in a step: 19999 Hz still costs over 0.001 dB.
  EXPECT_LT(flanger_comb_level_db(9000, 48, 1.0f, 0.7f, 19999), open - 0.001f);
  EXPECT_LT(flanger_comb_level_db(9000, 48, 1.0f, 0.7f, 500), open - 3.0f);
}

TEST(FlangerComb, CaptionTellsTheNotchSpacing) {
  struct Case {
    float mix, delay;
    const char* text;
  };
  // 48000 / 49 = 979.6 reads as 980, and a mix of 0.001 already counts as dry.
  const Case cases[] = {{0.0f, 49, "mix 0: dry, no comb"},
                        {0.001f, 49, "mix 0: dry, no comb"},
                        {0.5f, 49, "notches every 980 Hz"},
                        {1.0f, 97, "notches every 495 Hz"},
                        {1.0f, 0.0f, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FlangerComb::caption(c.mix, c.delay), c.text);
  }
}

FlangerComb sweeping() {
  FlangerComb v;
  v.rate = 0.7f;
  v.depth = 2.0f;
  v.delay = 3.0f;
  v.feedback = 0.6f;
  v.mix = 0.5f;
  v.phase = 0.25f;
  v.left_color = k_comb_red;
  v.right_color = k_comb_blue;
  return v;
}

TEST(FlangerComb, AnimatesFromItsOwnClockAndRepeatsOnAFixedOne) {
  testing::WidgetFixture<> f([] { return sweeping().into_element(); }, k_comb_bounds, 1.0f,
                             {420, 260});
  const guikit::Image first = f.render();
  EXPECT_TRUE(same_pixels(first, f.render()));
  f.clock().advance(300ms);
  const guikit::Image later = f.render();
  EXPECT_FALSE(same_pixels(first, later));
  EXPECT_TRUE(same_pixels(later, f.render()));
}

TEST(FlangerComb, MixZeroDrawsFlatCurvesOnTheZeroLine) {
  FlangerComb v = sweeping();
  v.mix = 0.0f;
  testing::GraphRender render(k_comb_bounds, {420, 260});
  const guikit::Image image = render.draw(v);
  // Plot: x0 48, y0 32, 350 x 194: 0 dB a third of the way down.
  const float zero = 32.0f + 194.0f / 3.0f;
  for (float x = 60.0f; x < 390.0f; x += 17.0f) {
    SCOPED_TRACE(x);
    // At mix 0 both curves lie on this line, so the red one must stay visible over the blue.
    EXPECT_GT(testing::pixel_at(image, 1.0f, x, zero).r, 0.8f);
    EXPECT_LT(testing::pixel_at(image, 1.0f, x, zero - 3.0f).r, 0.2f);
  }
}

}  // namespace
}  // namespace faceplate
