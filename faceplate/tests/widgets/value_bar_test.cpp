// The value bar: its height rule, the bipolar fill drawn offscreen, text only with a label,
// and the narrow track; driven through the toolkit's runtime.
#include "faceplate/widgets/value_bar.hpp"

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

constexpr Color k_slot{0.2f, 0.9f, 0.3f, 1};
constexpr float k_bar_scale = 2.0f;

class ValueBarTest : public ::testing::Test {
 protected:
  guikit::Element<ParamMessage> build() {
    ValueBar b;
    b.param = &amount;
    b.color = k_slot;
    b.bipolar = true;
    b.label = label;
    b.height = height;
    return guikit::Element<ParamMessage>(std::move(b));
  }

  plugkit::FloatParam amount{"amount", 0.0f, plugkit::FloatRange::linear(-1, 1)};
  std::optional<std::string> label;
  guikit::Length height = guikit::Length::shrink();
  guikit::Rectangle bounds{20, 50, 200, 40};
  // Declared last, so the members build() reads exist before the fixture can call it. The lambda
  // reads them afresh on each call, which is why a test changes a field and then calls rebuild().
  testing::WidgetFixture<> ui{[this] { return build(); }, bounds};
};

TEST_F(ValueBarTest, IsTwelveHighWithoutALabelAndThirtyOneWithOne) {
  struct Case {
    std::optional<std::string> label;
    guikit::Length height;
    float laid_out;
  };
  // A label adds 19 pixels to the 12 of the bare bar. Fill gives the same 12 as shrink, while a
  // fixed length is taken as it is.
  const Case cases[] = {{std::nullopt, guikit::Length::shrink(), 12},
                        {std::nullopt, guikit::Length::fill(), 12},
                        {"Amount", guikit::Length::shrink(), 31},
                        {std::nullopt, guikit::Length::fixed(20), 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.laid_out);
    label = c.label;
    height = c.height;
    ui.rebuild();
    EXPECT_EQ(ui.element_bounds().height, c.laid_out);
  }
}

TEST_F(ValueBarTest, BipolarFillGrowsFromTheCentreTowardsTheAmount) {
  // Track from x = 26 over 188 pixels; the centre is x = 120, the handle row y = 56.
  struct Case {
    float amount;
    bool left;
    bool right;
  };
  // The range is -1 to 1, so -0.5 lies a quarter along the track, at 26 + 47 = 73, and the fill
  // covers 73 to 120: x = 100 is inside, x = 40 is not. An amount of 0.5 ends at 167, which takes
  // in 140 but not 200.
  const Case cases[] = {{-0.5f, true, false}, {0.5f, false, true}, {0.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    amount.set_value(c.amount);
    ui.rebuild();
    const guikit::Image image = ui.render(k_bar_scale);
    const auto filled = [&](float x) {
      const Color p = pixel_at(image, k_bar_scale, x, 56);
      return std::abs(p.g - k_slot.g) < 0.02f && std::abs(p.r - k_slot.r) < 0.02f;
    };
    EXPECT_EQ(filled(100), c.left);
    EXPECT_EQ(filled(140), c.right);
    EXPECT_FALSE(filled(40));
    EXPECT_FALSE(filled(200));
  }
}

TEST_F(ValueBarTest, DrawsTextOnlyWithALabelEvenWhileHovered) {
  struct Case {
    std::optional<std::string> label;
    bool text;
  };
  const Case cases[] = {{std::nullopt, false}, {"Amount", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label = c.label;
    // Both cases get the height of a labelled bar, so the unlabelled one has a text row to stay
    // empty and y = 75 is in the handle row, 69 to 81.
    height = guikit::Length::fixed(31);
    ui.rebuild();
    ui.move(120, 75);
    const guikit::Image image = ui.render(k_bar_scale);
    // The text row, 15 high at the top (the handle starts 12 pixels from the bottom).
    EXPECT_EQ(testing::ink(image, k_bar_scale, {20, 50, 200, 15}) > 1.0f, c.text);
  }
}

TEST_F(ValueBarTest, ANarrowBarKeepsATrackOfOnePixel) {
  bounds = {20, 50, 10, 12};
  testing::WidgetFixture<> narrow{[this] { return build(); }, bounds};
  struct Case {
    float x;
    float value;
  };
  // Ten pixels less 6 at each end would be negative, so the track is held at 26 to 27. A click at
  // 26.5 gives 0.5, and clicks beyond the track clamp.
  const Case cases[] = {{26, 0.0f}, {26.5f, 0.5f}, {27, 1.0f}, {29, 1.0f}, {20, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // 0.25 is none of the expected results, so a click that sets nothing fails the case.
    amount.set_normalized_value(0.25f);
    narrow.clock().advance(std::chrono::seconds(1));
    narrow.click(c.x, 56);
    EXPECT_FLOAT_EQ(amount.normalized_value(), c.value);
  }
}

}  // namespace
}  // namespace faceplate
