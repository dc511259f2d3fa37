// The XY pad: its active area, absolute and fine drags, the double-click reset, the wheel
// and the modulation offset drawing; driven through the toolkit's runtime.
#include "faceplate/widgets/xy_pad.hpp"

#include "message_trace.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace faceplate {
namespace {

using testing::trace;

constexpr guikit::Modifiers k_pad_none{};
constexpr guikit::Modifiers k_pad_shift{guikit::Modifiers::k_shift};

class XyPadTest : public ::testing::Test {
 protected:
  guikit::Element<ParamMessage> build() {
    XyPad pad;
    pad.x_param = &x;
    pad.y_param = &y;
    pad.x_label = "Rate";
    pad.y_label = "Depth";
    pad.wheel_param = &mix;
    pad.shown_x = shown_x;
    return std::move(pad).into_element();
  }
  std::string taken() { return trace(ui.take_messages()); }
  // Values both parameters are given before a press (away from the defaults, 0.5).
  void start_at(float v) {
    x.set_normalized_value(v);
    y.set_normalized_value(v);
    // The second keeps the next press from pairing with an earlier click as a double-click, which
    // would reset the values instead of setting them.
    ui.clock().advance(std::chrono::seconds(1));
  }

  plugkit::FloatParam x{"x", 0.5f, plugkit::FloatRange::linear(0, 1)};
  plugkit::FloatParam y{"y", 0.5f, plugkit::FloatRange::linear(0, 1)};
  plugkit::FloatParam mix{"mix", 0.5f, plugkit::FloatRange::linear(0, 1)};
  std::optional<float> shown_x;
  guikit::Rectangle bounds{50, 50, 40, 40};
  testing::WidgetFixture<> ui{[this] { return build(); }, bounds};
};

TEST_F(XyPadTest, AFortyPixelPadHasAnEightPixelActiveArea) {
  // The active area is (66, 66) .. (74, 74), y upwards.
  struct Case {
    float px;
    float py;
    const char* sets;
  };
  // A margin of 16 on each side leaves 40 - 32 = 8 pixels. At (68, 72), x is (68 - 66) / 8 = 0.25
  // and y is (74 - 72) / 8 = 0.25. The press at (51, 89) is in the margin and clamps to the
  // nearest corner.
  const Case cases[] = {
      {66, 66, ", Set x 0.00, Set y 1.00"},
      {74, 74, ", Set x 1.00, Set y 0.00"},
      {68, 72, ", Set x 0.25, Set y 0.25"},
      {51, 89, ", Set x 0.00, Set y 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.px << ", " << c.py);
    start_at(0.3f);
    ui.click(c.px, c.py);
    EXPECT_EQ(taken(), std::string("Begin x, Begin y") + c.sets + ", End x, End y");
  }
}

TEST_F(XyPadTest, ShiftDragsATenthOfThePadWithoutJumpingAtThePress) {
  testing::WidgetFixture<> large{[this] { return build(); }, {20, 20, 232, 232}};  // 200 active
  struct Case {
    guikit::Modifiers modifiers;
    const char* press;
    float x;
    float y;
  };
  // The active area runs from 36 to 236 and the press is at its centre. With shift the press sets
  // nothing and the drag of 200 pixels counts as a tenth of the range, 0.3 + 0.1 = 0.4. Without it
  // the press jumps to 0.5 and the drag ends clamped at 1.
  const Case cases[] = {{k_pad_shift, "Begin x, Begin y", 0.4f, 0.4f},
                        {k_pad_none, "Begin x, Begin y, Set x 0.50, Set y 0.50", 1.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifiers.bits);
    start_at(0.3f);
    // start_at() advances the clock of ui alone; this fixture has its own.
    large.clock().advance(std::chrono::seconds(1));
    large.hold(c.modifiers);
    large.press(136, 136);
    EXPECT_EQ(trace(large.take_messages()), c.press);
    large.move(236, 36);
    large.move(336, -64);  // the whole pad size right and up
    large.release();
    EXPECT_NEAR(x.normalized_value(), c.x, 1e-5f);
    EXPECT_NEAR(y.normalized_value(), c.y, 1e-5f);
    large.take_messages();
    large.hold(k_pad_none);
  }
}

TEST_F(XyPadTest, DoubleClickResetsXThenYAndStartsNoDrag) {
  struct Case {
    float x;
    float y;
    const char* reset;
  };
  // Each parameter is reset in a gesture of its own, x closed before y begins. One already at its
  // default of 0.5 still gets Begin and End, but no Set.
  const Case cases[] = {
      {0.2f, 0.9f, "Begin x, Set x 0.50, End x, Begin y, Set y 0.50, End y"},
      {0.5f, 0.9f, "Begin x, End x, Begin y, Set y 0.50, End y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reset);
    ui.clock().advance(std::chrono::seconds(1));
    // The first click of the pair sets both values itself, so the case's values are given after it
    // and its messages dropped. The clock is not advanced before the press below, which therefore
    // counts as the second click.
    ui.click(70, 70);
    x.set_normalized_value(c.x);
    y.set_normalized_value(c.y);
    ui.take_messages();
    ui.press(70, 70);
    EXPECT_EQ(taken(), c.reset);
    ui.move(66, 66);
    ui.release();
    EXPECT_EQ(taken(), "");
  }
}

TEST_F(XyPadTest, WheelMovesTheMixByThreeHundredthsPerLineButNotWhileDragging) {
  ui.move(70, 70);
  ui.wheel_lines(1);
  EXPECT_EQ(taken(), "Begin mix, Set mix 0.53, End mix");
  EXPECT_TRUE(ui.captured());
  // Forty pixels count as one line, so this takes back the 0.03 of the step before.
  ui.wheel_pixels(-40);
  EXPECT_EQ(taken(), "Begin mix, Set mix 0.50, End mix");
  ui.press();
  ui.take_messages();
  ui.wheel_lines(1);
  EXPECT_EQ(taken(), "");
  ui.release();
  // Outside the pad, which spans 50 to 90, the wheel must leave the mix alone.
  ui.move(10, 10);
  ui.take_messages();
  ui.wheel_lines(1);
  EXPECT_EQ(taken(), "");
  EXPECT_FLOAT_EQ(mix.normalized_value(), 0.5f);
}

TEST_F(XyPadTest, AShownValueDrawsTheModulationOffsetOnlyBeyondTwoThousandths) {
  testing::WidgetFixture<> large{[this] { return build(); }, {20, 20, 232, 232}};
  x.set_normalized_value(0.25f);
  y.set_normalized_value(0.5f);
  large.rebuild();
  const guikit::Image plain = large.render(2.0f);
  struct Case {
    float shown;
    bool offset;
  };
  // The first two differ from the base value 0.25 by 0.001, within the threshold on either side;
  // 0.75 is far beyond it.
  const Case cases[] = {{0.251f, false}, {0.249f, false}, {0.75f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    shown_x = c.shown;
    large.rebuild();
    const guikit::Image image = large.render(2.0f);
    // The base point is (86, 136); its ring of radius 5 passes through (91, 136).
    const guikit::Color ring = testing::pixel_at(image, 2.0f, 86 + 5, 136 - 0.25f);
    // The same point drawn without a shown value is the reference, so the check needs no knowledge
    // of the pad's colours.
    const guikit::Color before = testing::pixel_at(plain, 2.0f, 86 + 5, 136 - 0.25f);
    EXPECT_EQ(std::abs(ring.r - before.r) > 0.05f, c.offset) << ring.r << " " << before.r;
  }
}

}  // namespace
}  // namespace faceplate
