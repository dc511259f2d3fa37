/*
 * Runs three kinds of switch through the same hover cycle: render, move the pointer onto the
 * control, render, leave the window, render. Each case brings a builder for its control and a
 * point on its face, and the one pixel at that point is compared across the three renders.
 */
#include "faceplate/theme.hpp"
#include "faceplate/widgets/lamp_tab.hpp"
#include "faceplate/widgets/power_toggle.hpp"
#include "faceplate/widgets/segmented.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace faceplate {
namespace {

// Every switch lifts its face under the pointer and drops the lift when the pointer goes,
// also when it leaves the window (after which no move arrives).
TEST(Switches, HoverLiftEndsWhenThePointerLeavesTheWindow) {
  plugkit::BoolParam param("On", false);
  struct Case {
    const char* name;
    std::function<guikit::Element<ParamMessage>()> build;
    guikit::Point over;
  };
  // param is false, so x 80 lies on the unselected Brake segment, which spans 56 to 108 of the
  // 110.
  const Case cases[] = {
      {"segmented",
       [&] {
         return guikit::Element<ParamMessage>(
             Segmented(param, {std::string("Run"), std::string("Brake")}));
       },
       {80, 14}},
      {"lamp tab",
       [&] { return guikit::Element<ParamMessage>(LampTab(param, "On", CAP_IVORY)); },
       {26, 45}},
      {"power toggle", [&] { return guikit::Element<ParamMessage>(PowerToggle(param)); }, {3, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WidgetFixture<> f(c.build, {0, 0, 110, 100});
    const guikit::Color idle = testing::pixel_at(f.render(), 1, c.over.x, c.over.y);
    f.move(c.over.x, c.over.y);
    EXPECT_EQ(f.interaction(), guikit::Interaction::Pointer);
    const guikit::Color lifted = testing::pixel_at(f.render(), 1, c.over.x, c.over.y);
    // The channels together have to rise by more than 0.02, about 5 levels of 255, which is more
    // than rounding could add.
    EXPECT_GT(lifted.r + lifted.g + lifted.b, idle.r + idle.g + idle.b + 0.02f);
    f.leave();
    EXPECT_EQ(f.interaction(), guikit::Interaction::None);
    testing::expect_color(testing::pixel_at(f.render(), 1, c.over.x, c.over.y), idle);
  }
}

}  // namespace
}  // namespace faceplate
