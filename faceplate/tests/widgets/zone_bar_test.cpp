// The zone bar: its key geometry, zone rectangles and note ranges, labels cut at their
// zone, steppers driven by pointer and wheel through the fixture, and split markers.
#include "faceplate/widgets/zone_bar.hpp"

#include "element_probe.hpp"
#include "message_trace.hpp"
#include "support/widget_fixture.hpp"

#include <gtest/gtest.h>

#include <faceplate/gesture_guard.hpp>
#include <plugkit/int_param.hpp>

namespace {

using faceplate::ParamMessage;
using faceplate::Zone;
using faceplate::ZoneBar;
using faceplate::ZoneHit;
using faceplate::testing::trace;
using faceplate::testing::WidgetFixture;

constexpr guikit::Rectangle k_strip{0, 0, 900, 24};

// The largest channel, so that coloured text counts as bright too.
float brightness(guikit::Color p) {
  return std::max({p.r, p.g, p.b});
}

// The brightest pixel of a column range over the label row.
float brightest(const guikit::Image& image, float x0, float x1) {
  float best = 0;
  for (int y = 3; y < 19; ++y)
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
      best = std::max(best, brightness(image.pixel(x, y)));
  return best;
}

TEST(ZoneBar, KeysAndZonesLineUpWithTheKeyboardBelow) {
  // The ends are given in reverse to show that the constructor puts them in order.
  const ZoneBar bar(96, 36);
  EXPECT_EQ(bar.low, 36);
  EXPECT_EQ(bar.high, 96);
  struct Case {
    const char* name;
    std::uint8_t low, high;
    float left, right;
  };
  // Zone edges are key boundaries drawn in by 2 pixels, except at the ends of the strip: the bass
  // starts at 0 and ends at 175 - 2 = 173, the treble starts at 175 + 2 = 177 and runs to 900.
  const Case cases[] = {
      // 36 white keys of 25 px; key 48 (C3) begins 7 of them in, at 175.
      {"bass 36..47", 36, 47, 0, 173},
      {"treble 48..96", 48, 96, 177, 900},
      // C#2 begins a quarter black key (15 / 4) left of the white edge at 25.
      {"from C#2", 37, 40, 25 - 3.75f + 2, 75 - 2},
      // E2..F#2: F#2's right neighbour G2 is white; G2 begins midway over F#2's half.
      {"E2..F#2", 40, 42, 50 + 3.75f + 2, 100 + 3.75f - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const guikit::Rectangle r = bar.zone_rect(k_strip, Zone(c.low, c.high, "z"));
    EXPECT_FLOAT_EQ(r.x, c.left);
    EXPECT_FLOAT_EQ(r.right(), c.right);
    EXPECT_FLOAT_EQ(r.height, 24);
  }
  EXPECT_FLOAT_EQ(bar.key_boundary_x(k_strip, 48), 175);
  EXPECT_FLOAT_EQ(bar.key_boundary_x(k_strip, 36), 0);
}

TEST(ZoneBar, RangeTextNamesBothEndsWithTheirOctaves) {
  struct Case {
    std::uint8_t a, b;
    const char* text;
  };
  // The octave is note / 12 - 1: 61 is 5 * 12 + 1, so C#4. The last zone is given high end first
  // and still reads from low to high.
  const Case cases[] = {{0, 11, "C-1\u2013B-1"},
                        {36, 47, "C2\u2013B2"},
                        {61, 127, "C#4\u2013G9"},
                        {96, 48, "C3\u2013C7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(faceplate::zone_range_text(Zone(c.a, c.b, "")), c.text);
  }
  // Below zero the division has to round down: -1 is 11 above -12, a B, in octave -1 - 1 = -2.
  // Rounding towards zero would name octave -1.
  EXPECT_EQ(faceplate::note_name(-1), "B-2");
  EXPECT_EQ(faceplate::note_name(12), "C0");
}

TEST(ZoneBar, ALabelWiderThanItsZoneIsCutAtTheZonesEdge) {
  const ZoneBar bar = ZoneBar(36, 96)
                          .zone(Zone(36, 38, "Manual bass and a very long label"))
                          .zone(Zone(39, 96, ""));
  // A copy becomes the element, so bar can still be asked for the zone rectangles.
  const guikit::Image image =
      faceplate::testing::draw_element(ZoneBar(bar).into_element(), {900, 24}).image;
  const float edge = bar.zone_rect(k_strip, bar.zones[0]).right();
  // The second zone's text starts 8 pixels in, so the dark check stops just short of it.
  const float next_text = bar.zone_rect(k_strip, bar.zones[1]).x + 8;
  EXPECT_GT(brightest(image, edge - 6, edge), 0.5f);           // the label runs to the edge
  EXPECT_LT(brightest(image, edge + 1, next_text - 1), 0.4f);  // and stops there
}

class ZoneStepper : public ::testing::Test {
 protected:
  ZoneBar bar(std::uint8_t high) {
    Zone zone(36, high, "Split");
    // The binding points at split, which as a fixture member outlives the bars a test builds.
    zone.binding = faceplate::ZoneBinding{"Keys", &split};
    return ZoneBar(36, 96).zone(std::move(zone));
  }
  plugkit::IntParam split{"Split", 0, plugkit::IntRange::linear(0, 5)};
};

TEST_F(ZoneStepper, PointerAndWheelStepWrappingOrClamping) {
  const ZoneBar shape = bar(96);
  const auto r = shape.stepper_rect(k_strip, 0);
  ASSERT_TRUE(r.has_value());
  struct Case {
    const char* name;
    int start;
    float x;            // offset into the stepper; NaN for the wheel
    float wheel;        // lines
    const char* trace;  // what is published
    int after;
  };
  // Six values make a step of 1 / 5 = 0.20, so going from 2 to 3 publishes 0.60. A press wraps
  // round at either end, while the wheel stops there and leaves a gesture with no Set.
  const Case cases[] = {
      {"left half at the minimum wraps", 0, 2, 0, "Begin Split, Set Split 1.00, End Split", 5},
      {"right half at the maximum wraps", 5, r->width - 2, 0,
       "Begin Split, Set Split 0.00, End Split", 0},
      {"right half steps up", 2, r->width - 2, 0, "Begin Split, Set Split 0.60, End Split", 3},
      {"wheel down at the minimum stays", 0, -1, -1, "Begin Split, End Split", 0},
      {"wheel up steps", 0, -1, 1, "Begin Split, Set Split 0.20, End Split", 1},
      {"wheel up at the maximum stays", 5, -1, 1, "Begin Split, End Split", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    split.set_value(c.start);
    WidgetFixture<> f([&] { return bar(96).into_element(); }, k_strip, 1.0f, {900, 100});
    // A zero wheel marks a pointer case. For the others x goes unread, and the pointer is first
    // put over the stepper so that the wheel reaches it.
    if (c.wheel != 0) {
      f.move(r->x + r->width / 2, r->y + 8);
      f.wheel_lines(c.wheel);
    } else {
      f.press(r->x + c.x, r->y + 8);
    }
    EXPECT_TRUE(f.captured());
    f.release();
    EXPECT_EQ(trace(f.take_messages()), c.trace);
    EXPECT_EQ(split.unmodulated_value(), c.after);
  }
}

TEST_F(ZoneStepper, AZoneTooNarrowShowsNeitherStepperNorCaption) {
  // Keys 36 to 40 span three white keys, 75 pixels less the inset of 2, which is too little for a
  // stepper.
  const ZoneBar narrow = bar(40);
  EXPECT_FALSE(narrow.stepper_rect(k_strip, 0).has_value());
  EXPECT_EQ(narrow.hit_test(k_strip, 100, 12).first, ZoneHit::None);
  const ZoneBar wide = bar(96);
  ASSERT_TRUE(wide.stepper_rect(k_strip, 0).has_value());
  // The caption "Keys" stands where the wide zone draws it; the narrow zone draws nothing
  // past its own label and range.
  const float caption = wide.zone_label_layout(k_strip, 0).caption_x;
  const guikit::Image image =
      faceplate::testing::draw_element(bar(40).into_element(), {900, 24}).image;
  EXPECT_LT(brightest(image, caption, caption + 20), 0.3f);
  // The same columns must be bright in the wide bar, which shows that the dark check above looked
  // where a caption would be.
  const guikit::Image shown =
      faceplate::testing::draw_element(bar(96).into_element(), {900, 24}).image;
  EXPECT_GT(brightest(shown, caption, caption + 20), 0.4f);
}

TEST(ZoneBarMarkers, ParkedMarkersStandTwelvePixelsRightOfThePreviousAndDragsStepByKey) {
  plugkit::IntParam lower("Lower", 48, plugkit::IntRange::linear(36, 96));
  plugkit::IntParam upper("Upper", 0, plugkit::IntRange::linear(0, 96));
  const auto build = [&] {
    ZoneBar b(36, 96);
    b.markers.push_back({faceplate::ZoneMarker::Kind::Required, 0, &lower});
    b.markers.push_back({faceplate::ZoneMarker::Kind::Optional, 0, &upper});
    return b;
  };
  // The lower marker stands on the boundary of key 48, at 175. The upper one is at 0, its off
  // value, so it is parked at 175 + 12 = 187.
  const auto placed = build().marker_positions(k_strip);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FLOAT_EQ(placed[0].first, 175);
  EXPECT_TRUE(placed[0].second);
  EXPECT_FLOAT_EQ(placed[1].first, 187);  // off: parked, faint
  EXPECT_FALSE(placed[1].second);

  WidgetFixture<> f([&] { return build().into_element(); }, k_strip, 1.0f, {900, 100});
  // One pixel from the lower marker and 11 from the parked one, so the lower is taken. The press
  // publishes Begin alone and the moves publish the values: (60 - 36) / 60 = 0.40, then (37 - 36)
  // / 60, shown as 0.02.
  f.press(176, 12);
  f.move(352, 12);  // nearest boundary: key 60 (C4) at 350
  f.move(20, 12);   // clamped into the strip: key 37
  f.release();
  EXPECT_EQ(trace(f.take_messages()), "Begin Lower, Set Lower 0.40, Set Lower 0.02, End Lower");
  EXPECT_EQ(lower.unmodulated_value(), 37);
}

TEST(ZoneBarMarkers, ABarDroppedInMidDragHandsItsGestureToTheEditor) {
  plugkit::IntParam split("Split", 48, plugkit::IntRange::linear(36, 96));
  const auto build = [&] {
    ZoneBar b(36, 96);
    b.markers.push_back({faceplate::ZoneMarker::Kind::Required, 0, &split});
    return std::move(b).into_element();
  };
  struct Case {
    const char* name;
    bool released;
    int ends;  // End calls made for the dropped bar
  };
  // A removed bar can no longer end its own gesture, so one left open is ended by
  // end_abandoned_gestures(); after a release nothing is left to end.
  const Case cases[] = {{"in mid-drag", false, 1}, {"after the release", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetFixture<> f(build, k_strip, 1.0f, {900, 100});
    f.press(176, 12);
    if (c.released) f.release();
    f.remove_element();
    // Drops the calls recorded so far, so the count covers end_abandoned_gestures() alone.
    f.context.calls.clear();
    faceplate::end_abandoned_gestures(f.context);
    EXPECT_EQ(static_cast<int>(f.context.calls.size()), c.ends);
  }
}

}  // namespace
