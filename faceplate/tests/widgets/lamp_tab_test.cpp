/*
 * Checks a tab with a lamp, a two-tone body and caption rows by driving it through the widget
 * fixture and reading back messages, bounds and rendered pixels. Each fixture holds a builder that
 * captures its parameter by reference, so a press that changes the parameter is visible both in
 * the messages and in the parameter itself. Painting checks sample fixed points of a tab at (10,
 * 10) and compare them with shades mixed from the cap colour. A changed flag reaches the tab
 * through a rebuild.
 */
#include "faceplate/widgets/lamp_tab.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faceplate {
namespace {

using Kind = ParamMessage::Kind;
using testing::pixel_at;
using testing::WidgetFixture;

// A tab at (10, 10): its centre line x = 36, the body from y 19 to 65, split at y 42.
constexpr guikit::Rectangle k_cell{10, 10, 80, 120};

// The cap is always CAP_IVORY, the colour from which the painting tests mix the shades they
// expect.
guikit::Element<ParamMessage> tab(plugkit::ParamRef p, std::string caption = "On",
                                  bool disabled = false) {
  return LampTab(p, std::move(caption), CAP_IVORY).disabled(disabled);
}

std::vector<Kind> kinds(const std::vector<ParamMessage>& messages) {
  std::vector<Kind> out;
  for (const ParamMessage& m : messages) out.push_back(m.kind);
  return out;
}

// The first row is part of the 74-pixel base, even when the caption is empty, and each further row
// adds 15: 89 for two, 104 for three.
TEST(LampTab, IsFiftyTwoWideWithOneRowPerCaptionLine) {
  plugkit::BoolParam on("On", false);
  struct Case {
    const char* caption;
    float height;
  };
  const Case cases[] = {
      {"", 74},           {"On", 74}, {"Strings 16'\nFlute 8'", 89},
      {"Bass 16'\n", 74},  // a trailing line feed adds no row
      {"a\nb\nc", 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Laid out at its own size whatever room it is given.
    WidgetFixture<> f([&] { return tab(on, c.caption); }, {0, 0, 300, 300});
    EXPECT_EQ(f.element_bounds(), (guikit::Rectangle{0, 0, 52, c.height}));
  }
}

// The published value is the opposite end of the range, not 1 minus the current one: 0.5001 counts
// as on and publishes exactly 0.
TEST(LampTab, PressFlipsOnTheNormalisedHalfAndReleaseDoesNothing) {
  struct Case {
    const char* name;
    float value;
    float published;
  };
  // A plain 0..1 parameter stands in for a bool to hold the halfway value.
  const Case cases[] = {
      {"off", 0.0f, 1.0f},
      {"exactly half is off", 0.5f, 1.0f},
      {"just above half is on", 0.5001f, 0.0f},
      {"on", 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::FloatParam p("Switch", c.value, plugkit::FloatRange::linear(0.0f, 1.0f));
    WidgetFixture<> f([&] { return tab(p); }, k_cell);
    f.press(36, 40);
    EXPECT_TRUE(f.captured());
    const std::vector<ParamMessage> m = f.take_messages();
    // Fatal on a mismatch, because the next line indexes the second message.
    ASSERT_EQ(kinds(m), (std::vector<Kind>{Kind::Begin, Kind::Set, Kind::End}));
    EXPECT_EQ(m[1].value, c.published);
    f.release();
    EXPECT_TRUE(f.messages().empty());
  }
}

TEST(LampTab, LampAndBodyShowTheValueHalfwayCountingAsUnlit) {
  struct Case {
    const char* name;
    float value;
    bool lit;
  };
  const Case cases[] = {{"off", 0.0f, false}, {"half", 0.5f, false}, {"on", 1.0f, true}};
  // Light and dark are the upper and lower halves of an unlit tab. When lit, the upper half turns
  // deep and the lower one light.
  const guikit::Color light = mix_color(CAP_IVORY, guikit::k_white, 0.30f);
  const guikit::Color dark = mix_color(CAP_IVORY, guikit::k_black, 0.13f);
  const guikit::Color deep = mix_color(CAP_IVORY, guikit::k_black, 0.22f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::FloatParam p("Switch", c.value, plugkit::FloatRange::linear(0.0f, 1.0f));
    WidgetFixture<> f([&] { return tab(p); }, k_cell);
    const guikit::Image image = f.render();
    testing::expect_color(pixel_at(image, 1, 36, 12.5f), c.lit ? theme::ACCENT : theme::LAMP_OFF,
                          8.0f / 255);
    // A lit tab is pressed in at the top: dark above the divider, light below.
    testing::expect_color(pixel_at(image, 1, 36, 30), c.lit ? deep : light);
    testing::expect_color(pixel_at(image, 1, 36, 55), c.lit ? light : dark);
  }
}

TEST(LampTab, HoverLiftsTheShadesAndDisabledFadesAndIgnoresPresses) {
  plugkit::BoolParam on("On", false);
  bool disabled = false;
  WidgetFixture<> f([&] { return tab(on, "On", disabled); }, k_cell);
  f.move(36, 40);
  EXPECT_EQ(f.interaction(), guikit::Interaction::Pointer);
  // Hovering weakens the lower half's black from 13% to 7%.
  testing::expect_color(pixel_at(f.render(), 1, 36, 55),
                        mix_color(CAP_IVORY, guikit::k_black, 0.07f));

  disabled = true;
  f.rebuild();
  f.move(36, 41);
  EXPECT_EQ(f.interaction(), guikit::Interaction::None);
  f.press(36, 40);
  EXPECT_FALSE(f.captured());
  f.finger_press(36, 40);
  EXPECT_FALSE(f.captured());
  EXPECT_TRUE(f.messages().empty());
  // The whole tab is drawn at 0.4 opacity, so the alpha of an otherwise opaque body pixel shows
  // the fade.
  EXPECT_NEAR(pixel_at(f.render(), 1, 36, 55).a, 0.4f, 2.0f / 255);
}

TEST(LampTab, FingerPressFlipsAndPressesOutsideDoNot) {
  plugkit::BoolParam on("On", false);
  WidgetFixture<> f([&] { return tab(on); }, k_cell);
  // The cell ends at x = 62, so this misses although it is inside the 80-wide area given to the
  // fixture.
  f.press(63, 40);  // right of the 52-wide cell
  EXPECT_FALSE(f.captured());
  // Below the body, which ends at y = 65: the caption area takes presses too.
  f.finger_press(20, 70);
  EXPECT_TRUE(f.captured());
  EXPECT_TRUE(on.unmodulated_value());
}

// With the tab at y = 10 the rows are centred on 76.5 and 91.5, so the 9-pixel bands start at 72
// and 87.
TEST(LampTab, CaptionRowsSitFifteenPixelsApart) {
  plugkit::BoolParam on("On", false);
  struct Case {
    const char* caption;
    bool second_row;
  };
  const Case cases[] = {{"Oboe 8'", false}, {"Strings 16'\nFlute 8'", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    WidgetFixture<> f([&] { return tab(on, c.caption); }, k_cell);
    const guikit::Image image = f.render();
    // Rows centred on y + 66.5 and y + 81.5; the bands between them stay empty.
    EXPECT_GT(testing::ink(image, 1, {10, 72, 52, 9}), 5.0f);
    // The strip just under the body has to stay nearly empty, which catches a caption drawn too
    // high.
    EXPECT_LT(testing::ink(image, 1, {10, 66, 52, 1}), 0.5f);
    EXPECT_EQ(testing::ink(image, 1, {10, 87, 52, 9}) > 5.0f, c.second_row);
  }
}

}  // namespace
}  // namespace faceplate
