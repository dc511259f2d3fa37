// The footage slider: its geometry and cap drawn offscreen, the value under the pointer,
// fine drags, resets; driven through the toolkit's runtime.
#include "faceplate/widgets/footage_slider.hpp"

#include "message_trace.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace faceplate {
namespace {

using guikit::Color;
using testing::pixel_at;
using testing::trace;

constexpr guikit::Modifiers k_none{};
constexpr guikit::Modifiers k_footage_shift{guikit::Modifiers::k_shift};
constexpr guikit::Modifiers k_ctrl{guikit::Modifiers::k_ctrl};
constexpr float k_scale = 2.0f;

float luminance(Color c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// A slider 40 wide at (50, 20): its centre line is x = 70.
class FootageSliderTest : public ::testing::Test {
 protected:
  static constexpr float k_cx = 70.0f;

  guikit::Element<ParamMessage> build() {
    FootageSlider s;
    s.param = &footage;
    s.height = guikit::Length::fixed(height);
    s.cap_color = cap;
    s.inverted = inverted;
    s.label = "16'";
    return guikit::Element<ParamMessage>(std::move(s));
  }
  std::string taken() { return trace(ui.take_messages()); }
  // Track top and length as the slider lays them out.
  float top() const { return 20 + (cap ? 6.0f : 21.0f); }
  float length() const { return height - (cap ? 28.0f : 43.0f); }
  float cap_centre(float v) const { return top() + (1 - v) * length(); }

  plugkit::FloatParam footage{"footage", 4.0f, plugkit::FloatRange::linear(0, 8)};
  float height = 200;
  std::optional<Color> cap = CAP_IVORY;
  bool inverted = false;
  testing::WidgetFixture<> ui{[this] { return build(); }, {50, 20, 40, 200}};
};

TEST_F(FootageSliderTest, CapSitsOnTheTrackAtItsValue) {
  struct Case {
    std::optional<Color> cap;
    float value;
    float cap_width;
  };
  const Case cases[] = {{CAP_IVORY, 0.25f, 22}, {CAP_IVORY, 0.9f, 22}, {std::nullopt, 0.25f, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cap.has_value() << " at " << c.value);
    cap = c.cap;
    footage.set_normalized_value(c.value);
    ui.rebuild();
    const guikit::Image image = ui.render(k_scale);
    const float m = cap_centre(c.value);
    const auto probe = [&](float x, float y) { return pixel_at(image, k_scale, x, y); };
    const auto is_cap = [&](float x, float y) {
      const Color p = probe(x, y);
      return p.a > 0.9f && luminance(p) > 0.5f;
    };
    // The cap: 12 high, centred on m, of its own width.
    // (Beside the fill, which runs 2 pixels either side of the centre line.)
    EXPECT_TRUE(is_cap(k_cx - 5, m - 4.5f));
    EXPECT_TRUE(is_cap(k_cx - c.cap_width / 2 + 0.5f, m - 3));
    EXPECT_FALSE(is_cap(k_cx - c.cap_width / 2 - 0.5f, m - 3));
    EXPECT_FALSE(is_cap(k_cx - 5, m - 7.5f));
    EXPECT_FALSE(is_cap(k_cx - 5, m + 7.5f));
    // The fill runs from the cap down to the track's end; above the cap lies the trough.
    testing::expect_color(probe(k_cx, (m + 6 + top() + length()) / 2), theme::ACCENT);
    EXPECT_LT(luminance(probe(k_cx, top() + 1)), 0.1f);
    EXPECT_EQ(probe(k_cx, top() + 1).a, 1.0f);
    // The trough starts 3 pixels above the track top.
    EXPECT_GT(probe(k_cx, top() - 2.5f).a, 0.9f);
    EXPECT_EQ(probe(k_cx, top() - 3.5f).a, 0.0f);
  }
}

TEST_F(FootageSliderTest, IvoryCapsHaveABlackAndWhiteGripAndRedCapsOneWhiteLine) {
  struct Case {
    const char* name;
    Color cap;
    bool dark_line_above;
    bool light_line_below;
  };
  const Case cases[] = {{"ivory", CAP_IVORY, true, true}, {"red", CAP_RED, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cap = c.cap;
    footage.set_normalized_value(0.5f);
    ui.rebuild();
    const guikit::Image image = ui.render(k_scale);
    const float m = cap_centre(0.5f);
    const auto lum = [&](float dy) {
      return luminance(pixel_at(image, k_scale, k_cx + 5, m + dy));
    };
    // The line on the middle (m - 0.5 .. m + 0.5), the one below it, and the plain cap.
    const float body = lum(2.75f);
    EXPECT_EQ(lum(-0.25f) < body - 0.1f, c.dark_line_above) << lum(-0.25f) << " " << body;
    EXPECT_EQ(lum(-0.25f) > body + 0.1f, !c.dark_line_above);
    EXPECT_EQ(lum(0.75f) > body + 0.05f, c.light_line_below) << lum(0.75f) << " " << body;
  }
}

TEST_F(FootageSliderTest, TooShortForATrackEveryPressLandsOnZero) {
  struct Case {
    bool inverted;
    float y;
  };
  const Case cases[] = {{false, 22}, {false, 38}, {true, 22}, {true, 38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.inverted << " at " << c.y);
    height = 20;
    inverted = c.inverted;
    footage.set_normalized_value(0.5f);
    ui.rebuild();
    ui.clock().advance(std::chrono::seconds(1));
    ui.press(k_cx, c.y);
    ui.release();
    EXPECT_EQ(taken(), "Begin footage, Set footage 0.00, End footage");
  }
}

TEST_F(FootageSliderTest, ShiftDragMovesATenthPerTrackLengthAndReleasingShiftGoesOnFromThere) {
  const float m = cap_centre(0.5f);
  ui.hold(k_footage_shift);
  ui.press(k_cx, m);
  EXPECT_EQ(taken(), "Begin footage");
  EXPECT_EQ(ui.cursor().hides, 1);
  EXPECT_EQ(ui.interaction(), guikit::Interaction::Hidden);
  // One track length down; the window then reports the pointer back where it was pinned.
  ui.move(k_cx, m + length());
  ui.move(k_cx, m);
  EXPECT_EQ(taken(), "Set footage 0.40");
  ui.hold(k_none);
  EXPECT_EQ(ui.cursor().shows, 1);
  // Where Shift was released, the value stays: no jump to the pointer's 0.5.
  ui.move(k_cx, m);
  EXPECT_EQ(taken(), "");
  EXPECT_NEAR(footage.normalized_value(), 0.4f, 1e-6f);
  // The plain drag follows the pointer, shifted by what the fine phase left.
  ui.move(k_cx, m - 0.25f * length());
  EXPECT_EQ(taken(), "Set footage 0.65");
  ui.release();
  EXPECT_EQ(taken(), "End footage");
  EXPECT_EQ(ui.cursor().hides, 1);
}

TEST_F(FootageSliderTest, DoubleClickOrCtrlResetsAndTheReleasePublishesNothing) {
  const float m = cap_centre(0.2f);
  struct Case {
    const char* name;
    bool ctrl;
  };
  const Case cases[] = {{"ctrl", true}, {"double click", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    footage.set_normalized_value(0.9f);
    ui.clock().advance(std::chrono::seconds(1));
    if (c.ctrl) {
      ui.hold(k_ctrl);
    } else {
      ui.click(k_cx, m);
      EXPECT_EQ(taken(), "Begin footage, Set footage 0.20, End footage");
    }
    ui.press(k_cx, m);
    EXPECT_EQ(taken(), "Begin footage, Set footage 0.50, End footage");
    ui.move(k_cx, m + 30);
    ui.release();
    EXPECT_EQ(taken(), "");
    ui.hold(k_none);
  }
}

}  // namespace
}  // namespace faceplate
