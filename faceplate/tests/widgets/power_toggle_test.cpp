#include "faceplate/widgets/power_toggle.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace faceplate {
namespace {

using Kind = ParamMessage::Kind;
using testing::pixel_at;
using testing::WidgetFixture;

constexpr guikit::Rectangle k_toggle_cell{10, 10, 100, 60};

std::vector<Kind> toggle_kinds(const std::vector<ParamMessage>& messages) {
  std::vector<Kind> out;
  for (const ParamMessage& m : messages) out.push_back(m.kind);
  return out;
}

TEST(PowerToggle, TakesItsOwnSize) {
  plugkit::BoolParam on("On", false);
  struct Case {
    const char* name;
    std::optional<std::string> label;
    bool compact;
    guikit::Size size;
  };
  const Case cases[] = {
      {"symbol", std::nullopt, false, {22, 23}},
      {"compact symbol", std::nullopt, true, {18, 18}},
      {"label", "On", false, {43, 23}},         // ceil(2 x 0.6 x 11 + 29)
      {"compact label", "On", true, {36, 18}},  // ceil(2 x 0.6 x 10.5 + 23)
      {"two-byte characters count once", "\xC3\xA9\xC3\xA9", false, {43, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetFixture<> f(
        [&] {
          PowerToggle t = PowerToggle(on).compact(c.compact);
          if (c.label) std::move(t).label(*c.label);  // the builders change t in place
          return guikit::Element<ParamMessage>(std::move(t));
        },
        {0, 0, 300, 300});
    EXPECT_EQ(f.element_bounds().size(), c.size);
  }
}

// Alpha of the toggle's top and bottom pixel rows at its centre line: which rows the face
// covers (the face is 22 high in a 23-pixel cell, or fills a compact 18).
struct Rows {
  float top;
  float bottom;
};

Rows face_rows(WidgetFixture<>& f, float height) {
  const guikit::Image image = f.render();
  return {pixel_at(image, 1, 21, 10.5f).a, pixel_at(image, 1, 21, 10 + height - 0.5f).a};
}

TEST(PowerToggle, FaceDropsOnePixelWhileOnOrPressedButNeverWhenCompact) {
  struct Case {
    const char* name;
    bool compact;
    bool on;
    bool press;
    bool dropped;
  };
  const Case cases[] = {
      {"off", false, false, false, false},           {"on", false, true, false, true},
      {"pressed", false, false, true, true},         {"compact on", true, true, false, false},
      {"compact pressed", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::BoolParam param("On", c.on);
    WidgetFixture<> f(
        [&] { return guikit::Element<ParamMessage>(PowerToggle(param).compact(c.compact)); },
        k_toggle_cell);
    if (c.press) {
      f.press(15, 15);
      param.set_value(false);  // the face follows the press, not the value
    }
    const Rows rows = face_rows(f, c.compact ? 18 : 23);
    if (c.dropped) {
      EXPECT_LT(rows.top, 0.05f);
      EXPECT_GT(rows.bottom, 0.95f);
    } else {
      EXPECT_GT(rows.top, 0.95f);
      if (!c.compact) {
        EXPECT_LT(rows.bottom, 0.6f);  // only the drop shadow
      }
    }
  }
}

TEST(PowerToggle, PressFlipsAndTheFaceStaysInUntilTheRelease) {
  plugkit::BoolParam param("On", true);
  WidgetFixture<> f([&] { return guikit::Element<ParamMessage>(PowerToggle(param)); },
                    k_toggle_cell);
  f.press(20, 20);
  EXPECT_TRUE(f.captured());
  std::vector<ParamMessage> m = f.take_messages();
  ASSERT_EQ(toggle_kinds(m), (std::vector<Kind>{Kind::Begin, Kind::Set, Kind::End}));
  EXPECT_EQ(m[1].value, 0.0f);
  EXPECT_FALSE(param.unmodulated_value());
  EXPECT_LT(face_rows(f, 23).top, 0.05f);  // still pressed in

  f.release();
  EXPECT_TRUE(f.messages().empty());
  EXPECT_GT(face_rows(f, 23).top, 0.95f);  // up: the parameter is off now

  // Touch: a finger press turns it on, and a lost touch ends the press.
  f.finger_press(20, 20);
  EXPECT_TRUE(param.unmodulated_value());
  f.finger_lose(20, 20);
  f.take_messages();
  param.set_value(false);
  EXPECT_GT(face_rows(f, 23).top, 0.95f);
  EXPECT_TRUE(f.messages().empty());
}

TEST(PowerToggle, HoverLiftsTheFaceButNotTheLitSymbol) {
  plugkit::BoolParam param("On", true);
  WidgetFixture<> f([&] { return guikit::Element<ParamMessage>(PowerToggle(param)); },
                    k_toggle_cell);
  f.move(200, 200);
  const guikit::Image idle = f.render();
  f.move(13, 20);
  EXPECT_EQ(f.interaction(), guikit::Interaction::Pointer);
  const guikit::Image hovered = f.render();
  // A face pixel clear of the symbol lifts towards white.
  EXPECT_GT(pixel_at(hovered, 1, 13, 20).r, pixel_at(idle, 1, 13, 20).r + 0.04f);
  // The symbol's bar (x 21, from y 16.4 to 22.2 on the dropped face) stays in the accent.
  const guikit::Color bar_idle = pixel_at(idle, 1, 20.5f, 19.5f);
  const guikit::Color bar_hovered = pixel_at(hovered, 1, 20.5f, 19.5f);
  EXPECT_GT(bar_idle.r, 0.6f);
  EXPECT_GT(bar_idle.r, bar_idle.b + 0.3f);
  EXPECT_NEAR(bar_hovered.r, bar_idle.r, 0.03f);
  EXPECT_NEAR(bar_hovered.g, bar_idle.g, 0.03f);
}

TEST(PowerToggle, SymbolIsMutedWhileOffAndADisabledToggleIgnoresPresses) {
  plugkit::BoolParam param("On", false);
  bool disabled = false;
  WidgetFixture<> f(
      [&] { return guikit::Element<ParamMessage>(PowerToggle(param).disabled(disabled)); },
      k_toggle_cell);
  const guikit::Color bar = pixel_at(f.render(), 1, 20.5f, 18.5f);
  EXPECT_NEAR(bar.r, bar.b, 0.08f);  // grey, not the accent

  disabled = true;
  f.rebuild();
  f.move(15, 15);
  EXPECT_EQ(f.interaction(), guikit::Interaction::None);
  f.press(15, 15);
  EXPECT_FALSE(f.captured());
  f.release();
  EXPECT_TRUE(f.messages().empty());
  EXPECT_FALSE(param.unmodulated_value());
  EXPECT_NEAR(pixel_at(f.render(), 1, 13, 20).a, 0.4f, 0.05f);
}

// The effects rack's rows wrap the toggle's messages into their own.
struct RackMessage {
  ParamMessage param;
};

TEST(PowerToggle, MappedIntoAnotherMessageTypeItPublishesTheSameGesture) {
  plugkit::BoolParam param("On", false);
  WidgetFixture<RackMessage> f(
      [&] {
        return guikit::Element<ParamMessage>(PowerToggle(param)).map([](ParamMessage m) {
          return RackMessage{m};
        });
      },
      k_toggle_cell);
  f.press(20, 20);
  EXPECT_TRUE(f.captured());
  ASSERT_EQ(f.messages().size(), 3u);
  EXPECT_EQ(f.messages()[0].param, ParamMessage::begin(param));
  EXPECT_EQ(f.messages()[1].param, ParamMessage::set(param, 1.0f));
  EXPECT_EQ(f.messages()[2].param, ParamMessage::end(param));
}

}  // namespace
}  // namespace faceplate
