/*
 * Drives a picture of a rotor with two microphones whose distance and spread are edited by
 * dragging. view() copies the current parameter values, geometry() fits the picture into the
 * bounds, and mic0() combines both to find where to press. Events sent to the widget fixture end
 * up as messages and as new values in fx. The drag tests take geometry and microphone position
 * before the press, because a new view follows the changed parameters.
 */
#include "faceplate/widgets/rotary_mics.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "faceplate/theme.hpp"
#include "graph_fx.hpp"
#include "graph_render.hpp"
#include "widget_fixture.hpp"

namespace faceplate {
namespace {

constexpr guikit::Color k_mics_red{1.0f, 0.0f, 0.0f, 1.0f};
const guikit::Rectangle k_mics_bounds{50, 40, 300, 150};

class RotaryMicsTest : public ::testing::Test {
 protected:
  RotaryMics view() {
    RotaryMics v;
    v.distance_param = &fx.rotary.dist;
    v.spread_param = &fx.rotary.spread;
    v.color = k_mics_red;
    v.distance = fx.rotary.dist.value();
    v.spread = fx.rotary.spread.value();
    return v;
  }
  // Microphone 0 (below the axis) as the view places it.
  guikit::Point mic0() {
    const RotaryMics v = view();
    const RotaryMics::Geometry g = v.geometry(k_mics_bounds);
    const float d = std::clamp(v.distance, 0.4f, 2.0f);
    // The spread is the full angle between the microphones in degrees, so half of it in radians is
    // spread x pi / 360. At 90, distance 1 and scale 81 the microphone lies 57.3 px right of and
    // below the centre.
    const float half = v.spread * 3.14159265f / 360.0f;
    return {g.cx + d * std::cos(half) * g.scale, g.cy + d * std::sin(half) * g.scale};
  }
  testing::WidgetFixture<> fixture() {
    // The builder calls view() anew for each build and keeps this, so the test object must outlive
    // the fixture.
    return testing::WidgetFixture<>([this] { return view().into_element(); }, k_mics_bounds);
  }
  // GoogleTest makes a new object for each TEST_F, so changed values do not reach the next test;
  // loops inside a test have to set them again.
  sigwork::FxParams fx = testing::init_fx_params();
};

TEST_F(RotaryMicsTest, GeometryFitsTheRotorAndBothMicrophones) {
  struct Case {
    float distance, spread;
    float scale, half_height;
  };
  // Off the axis the expected half height is d x sin(spread / 2) + 0.12, for example 0.7071 + 0.12
  // = 0.8271. The smaller of the two fits gives the scale: on the axis the height would allow 134
  // / 0.54 = 248, so the width's 189.33 holds.
  const Case cases[] = {
      {1.0f, 90.0f, 81.0f, 0.8271f},   // held by the height: 134 / 1.654
      {1.0f, 0.0f, 189.33f, 0.27f},    // on the axis: held by the width, 284 / 1.5
      {0.1f, 90.0f, 166.3f, 0.4028f},  // drawn at 0.4
      {5.0f, 200.0f, 31.6f, 2.12f},    // drawn at 2, spread 180
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.distance << " " << c.spread);
    fx.rotary.dist.set_value(c.distance);
    fx.rotary.spread.set_value(c.spread);
    RotaryMics v = view();
    // Written straight into the view, so geometry() gets 0.1, 5 and 200 as they are, whatever
    // range the parameters hold to.
    v.distance = c.distance;
    v.spread = c.spread;
    const RotaryMics::Geometry g = v.geometry(k_mics_bounds);
    EXPECT_NEAR(g.scale, c.scale, 0.1f);
    EXPECT_NEAR(g.half_height, c.half_height, 1e-3f);
    EXPECT_FLOAT_EQ(g.cy, k_mics_bounds.y + 75.0f);
  }
}

TEST_F(RotaryMicsTest, DraggingAMicrophoneSetsDistanceAndSpread) {
  struct Case {
    const char* name;
    float u, w;  // pointer in rotor units from the centre, at the press's geometry
    float distance, spread;
  };
  // Distance is the pointer's distance from the centre, spread twice its angle off the axis: (1.2,
  // 1.2) gives 1.697 and 2 x 45. The point (-0.3, 0.6) lies at 116.6 degrees, and the doubled 233
  // stops at 180.
  const Case cases[] = {
      {"in front, 45 degrees down", 1.2f, 1.2f, 1.697f, 90.0f},
      {"in front, 45 degrees up", 1.2f, -1.2f, 1.697f, 90.0f},
      {"straight out along the axis", 1.5f, 0.0f, 1.5f, 0.0f},
      {"behind the rotor", -0.3f, 0.6f, 0.671f, 180.0f},
      {"straight behind", -0.8f, 0.0f, 0.8f, 180.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.rotary.dist.set_value(1.0f);
    fx.rotary.spread.set_value(90.0f);
    auto f = fixture();
    const RotaryMics::Geometry g = view().geometry(k_mics_bounds);
    const guikit::Point m = mic0();
    f.press(m.x, m.y);
    ASSERT_TRUE(f.captured());
    f.move(g.cx + c.u * g.scale, g.cy + c.w * g.scale);
    f.release();
    EXPECT_NEAR(fx.rotary.dist.value(), c.distance, 2e-3f);
    EXPECT_NEAR(fx.rotary.spread.value(), c.spread, 0.05f);
    // The tolerance above would let 180.04 pass.
    EXPECT_LE(fx.rotary.spread.value(), 180.0f);
    const auto got = testing::gestures(f.messages());
    // With fewer than two entries size() - 2 would wrap round, so a short list has to end the test
    // here.
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], testing::begin(fx.rotary.dist));
    EXPECT_EQ(got[1], testing::begin(fx.rotary.spread));
    EXPECT_EQ(got[got.size() - 2], testing::end(fx.rotary.dist));
    EXPECT_EQ(got.back(), testing::end(fx.rotary.spread));
  }
}

TEST_F(RotaryMicsTest, GeometryStaysFrozenWhileDragging) {
  fx.rotary.dist.set_value(1.0f);
  fx.rotary.spread.set_value(90.0f);
  auto f = fixture();
  const RotaryMics::Geometry at_press = view().geometry(k_mics_bounds);
  const guikit::Point m = mic0();
  f.press(m.x, m.y);
  // Out to distance 1.8 on the axis: a rescaled picture would measure the same point anew.
  const guikit::Point p{at_press.cx + 1.8f * at_press.scale, at_press.cy};
  f.move(p.x, p.y);
  ASSERT_NEAR(fx.rotary.dist.value(), 1.8f, 2e-3f);
  // A fresh view knows of no drag and already fits the new values. Were its scale the same, the
  // repeated move below could not tell a frozen picture from a refitted one.
  ASSERT_NE(view().geometry(k_mics_bounds).scale, at_press.scale);
  f.take_messages();
  f.move(p.x, p.y);
  EXPECT_TRUE(f.messages().empty());
  // The microphone is drawn under the pointer.
  testing::expect_color(testing::pixel_at(f.render(), 1.0f, p.x, p.y + 3.0f), k_mics_red);
  f.release();
  // Released, the picture fits the new values again.
  EXPECT_LT(testing::pixel_at(f.render(), 1.0f, p.x, p.y + 3.0f).r, 0.5f);
}

TEST_F(RotaryMicsTest, HoverRingsAMicrophoneOfRadiusFive) {
  auto f = fixture();
  const guikit::Point m = mic0();
  const auto red_at = [&](const guikit::Image& image, float dx) {
    return testing::pixel_at(image, 1.0f, m.x + dx, m.y).r;
  };
  const guikit::Image idle = f.render();
  // Measured from the centre, 4 px is on the disc, 6 px in the gap around it and 9 px on the ring
  // that hovering adds.
  EXPECT_GT(red_at(idle, 4.0f), 0.8f);
  EXPECT_LT(red_at(idle, 6.0f), 0.1f);
  EXPECT_LT(red_at(idle, 9.0f), 0.1f);
  f.move(m.x + 2, m.y);
  EXPECT_EQ(f.interaction(), guikit::Interaction::Grab);
  const guikit::Image hovered = f.render();
  EXPECT_GT(red_at(hovered, 4.0f), 0.8f);
  EXPECT_LT(red_at(hovered, 6.0f), 0.1f);
  EXPECT_GT(red_at(hovered, 9.0f), 0.3f);
}

TEST_F(RotaryMicsTest, WithoutADistanceParameterItOnlyDisplays) {
  testing::WidgetFixture<> f(
      [this] {
        RotaryMics v = view();
        // The spread parameter stays set: lacking the distance alone must turn off dragging.
        v.distance_param = nullptr;
        return std::move(v).into_element();
      },
      k_mics_bounds);
  const guikit::Point m = mic0();
  const guikit::Image image = f.render();
  testing::expect_color(testing::pixel_at(image, 1.0f, m.x, m.y), theme::TEXT_MUTED);
  const guikit::Color edge = testing::pixel_at(image, 1.0f, m.x + 4.6f, m.y - 0.5f);
  EXPECT_LT(edge.g, 0.2f);  // radius 4, not 5
  f.press(m.x, m.y);
  EXPECT_FALSE(f.captured());
  f.move(m.x + 40, m.y);
  f.release();
  EXPECT_TRUE(f.messages().empty());
  EXPECT_EQ(f.interaction(), guikit::Interaction::None);
}

}  // namespace
}  // namespace faceplate
