/*
 * Tests a control that offers the values of an enum, bool or int parameter as segments in a row or
 * a grid. A WidgetFixture calls a builder lambda to make the control, lays it out in given bounds
 * and feeds it pointer and finger events. A press on a segment not yet selected becomes a Begin,
 * Set, End gesture whose Set carries the normalised value, and the parameter follows. Locals that
 * a builder captures by reference have to be declared before the fixture, and changed flags reach
 * the control through rebuild().
 */
#include "faceplate/widgets/segmented.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace faceplate {
namespace {

using Kind = ParamMessage::Kind;
using testing::WidgetFixture;

std::vector<plugkit::EnumVariant> variants(int count) {
  std::vector<plugkit::EnumVariant> v;
  for (int i = 0; i < count; ++i) v.push_back({std::to_string(i), std::to_string(i)});
  return v;
}

std::vector<SegmentLabel> texts(std::initializer_list<const char*> labels) {
  std::vector<SegmentLabel> out;
  for (const char* l : labels) out.emplace_back(std::string(l));
  return out;
}

// One expected message. The value counts for Set only; the 0 given with Begin and End is a filler
// that expect_messages() does not compare.
struct Published {
  Kind kind;
  float value;
};

void expect_messages(const std::vector<ParamMessage>& got, const std::vector<Published>& want,
                     const plugkit::Param& param) {
  // Stops this helper before it indexes past the shorter list. The calling test goes on, as a
  // fatal assertion returns only from the function it stands in.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    // Compares addresses: the message must refer to the very parameter the control was built for.
    EXPECT_EQ(got[i].param.get(), &param);
    if (want[i].kind == Kind::Set) {
      EXPECT_NEAR(got[i].value, want[i].value, 1e-6f);
    }
  }
}

// The bass-level row of the organ page: three variants, 150 wide, at (10, 20).
constexpr guikit::Rectangle k_row{10, 20, 150, 28};

TEST(Segmented, RowSegmentsSpanTwoPixelsInsideTheRowAndTheirLowerEdgeMisses) {
  plugkit::EnumParam level("Bass Level", 2, variants(3));
  WidgetFixture<> f(
      [&] {
        return guikit::Element<ParamMessage>(
            Segmented(level, texts({"p", "mf", "f"})).width(guikit::Length::fixed(150)));
      },
      k_row);
  EXPECT_EQ(f.element_bounds(), k_row);
  // Segment width (150 - 4 - 2 x 2) / 3 = 47 1/3; segment 0 spans x 12 .. 59.33.
  struct Case {
    const char* name;
    float x, y;
    bool hits;
  };
  // The row starts at (10, 20) with an inset of 2, so the segments span y 22 to 46. The upper and
  // left edges belong to a segment, the lower edge does not. The first gap runs from x 59.33 to
  // 61.33.
  const Case cases[] = {
      {"top edge", 30, 22, true},
      {"above the top edge", 30, 21.9f, false},
      {"last row inside", 30, 45.9f, true},
      {"bottom edge y + 26", 30, 46, false},
      {"left edge", 12, 30, true},
      {"left inset", 11.9f, 30, false},
      {"gap between 0 and 1", 60.5f, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A hit leaves segment 0 selected, and pressing the selected segment publishes nothing, so
    // each case starts from index 2 again.
    level.set_index(2);
    f.take_messages();
    f.press(c.x, c.y);
    EXPECT_EQ(f.captured(), c.hits);
    f.release();
    if (c.hits) {
      expect_messages(f.take_messages(), {{Kind::Begin, 0}, {Kind::Set, 0.0f}, {Kind::End, 0}},
                      level);
    } else {
      EXPECT_TRUE(f.take_messages().empty());
    }
  }
}

TEST(Segmented, PressPublishesTheGestureOfTheSegmentsValueForEachKind) {
  plugkit::EnumParam mode("Filter Mode", 0, variants(4));
  plugkit::BoolParam brake("Brake", false);
  plugkit::IntParam octave("Octave", 0, plugkit::IntRange::linear(-2, 2));
  struct Case {
    const char* name;
    plugkit::Param* param;
    std::function<guikit::Element<ParamMessage>()> build;
    std::size_t segments;
    std::size_t press;
    std::vector<Published> expected;
  };
  const auto row = [](plugkit::ParamRef p, std::vector<SegmentLabel> labels) {
    // The closure copies both arguments because they are gone once row() returns, while the
    // fixture calls the builder later.
    return [p, labels] { return guikit::Element<ParamMessage>(Segmented(p, labels)); };
  };
  // Set carries the segment's place between 0 and 1: HP is 1 of 3 steps, Notch 3 of 3, and octave
  // -1 is (-1 + 2) / 4 = 0.25. An empty list stands for a press on the segment already selected.
  const Case cases[] = {
      {"enum to Notch",
       &mode,
       row(mode, texts({"LP", "HP", "BP", "Notch"})),
       4,
       3,
       {{Kind::Begin, 0}, {Kind::Set, 1.0f}, {Kind::End, 0}}},
      {"enum to HP",
       &mode,
       row(mode, texts({"LP", "HP", "BP", "Notch"})),
       4,
       1,
       {{Kind::Begin, 0}, {Kind::Set, 1.0f / 3}, {Kind::End, 0}}},
      {"enum, the selected one", &mode, row(mode, texts({"LP", "HP", "BP", "Notch"})), 4, 0, {}},
      {"bool to Brake",
       &brake,
       row(brake, texts({"Run", "Brake"})),
       2,
       1,
       {{Kind::Begin, 0}, {Kind::Set, 1.0f}, {Kind::End, 0}}},
      {"int to +2",
       &octave,
       row(octave, texts({"-2", "-1", "0", "+1", "+2"})),
       5,
       4,
       {{Kind::Begin, 0}, {Kind::Set, 1.0f}, {Kind::End, 0}}},
      {"int to -1",
       &octave,
       row(octave, texts({"-2", "-1", "0", "+1", "+2"})),
       5,
       1,
       {{Kind::Begin, 0}, {Kind::Set, 0.25f}, {Kind::End, 0}}},
      {"int, the selected one",
       &octave,
       row(octave, texts({"-2", "-1", "0", "+1", "+2"})),
       5,
       2,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the parameters and a press may change one, so the starting selection has to
    // be restored first.
    mode.set_index(0);
    brake.set_value(false);
    octave.set_value(0);
    const guikit::Rectangle bounds{0, 0, 200, 28};
    WidgetFixture<> f(c.build, bounds);
    // Segment width after 2 px insets and 2 px gaps. Four segments give (200 - 4 - 6) / 4 = 47.5,
    // so segment 3 is pressed at its middle, 2 + 3 x 49.5 + 23.75 = 174.25.
    const float sw = (200.0f - 4 - 2 * (c.segments - 1)) / c.segments;
    f.press(2 + c.press * (sw + 2) + sw / 2, 14);
    EXPECT_TRUE(f.captured());  // also a press on the selected segment
    f.release();
    expect_messages(f.take_messages(), c.expected, *c.param);
  }
}

TEST(Segmented, NearestStepIsSelectedAndAFingerPressSelectsToo) {
  plugkit::EnumParam level("Bass Level", 0, variants(3));
  WidgetFixture<> f(
      [&] {
        return guikit::Element<ParamMessage>(Segmented(level, texts({"p", "mf", "f"})));
      },
      {0, 0, 150, 28});
  // Normalised 0.3 lies nearer to step 1 (0.5) than to step 0.
  level.set_modulation_offset(0.3f);
  const guikit::Image image = f.render();
  const guikit::Color middle_face = testing::pixel_at(image, 1, 75, 14);
  const guikit::Color left_face = testing::pixel_at(image, 1, 25, 14);
  EXPECT_GT(middle_face.r, left_face.r + 10.0f / 255);
  level.set_modulation_offset(0.0f);

  f.finger_press(125, 14);
  EXPECT_TRUE(f.captured());
  f.finger_lift(125, 14);
  expect_messages(f.take_messages(), {{Kind::Begin, 0}, {Kind::Set, 1.0f}, {Kind::End, 0}}, level);
  // The stored index, read without modulation, has followed the finger.
  EXPECT_EQ(level.unmodulated_index(), 2);
}

TEST(Segmented, FacesShowTheSelectedSegmentRaisedAndTheHoveredOneLit) {
  plugkit::EnumParam speed("Rotary Speed", 1, variants(3));
  WidgetFixture<> f(
      [&] {
        return guikit::Element<ParamMessage>(Segmented(speed, texts({"", "", ""})));
      },
      {0, 0, 150, 28});
  f.move(25, 14);  // hover the first segment
  const guikit::Image image = f.render();
  // The selected segment's face runs from FIELD_BG at its top to FACE_LOW at its bottom.
  testing::expect_color(testing::pixel_at(image, 1, 75, 6),
                        mix_color(theme::FIELD_BG, theme::FACE_LOW, 4.5f / 24), 3.0f / 255);
  // Pixel row 21 has its centre at 21.5, which is 19.5 below the face's top at 2, and the face is
  // 24 high. Row 6 gives 4.5 / 24 in the same way.
  testing::expect_color(testing::pixel_at(image, 1, 75, 21),
                        mix_color(theme::FIELD_BG, theme::FACE_LOW, 19.5f / 24), 3.0f / 255);
  // The idle one is the trough; the hovered one the trough under a 0.035 white veil.
  testing::expect_color(testing::pixel_at(image, 1, 125, 14), theme::TROUGH);
  testing::expect_color(testing::pixel_at(image, 1, 25, 14),
                        mix_color(theme::TROUGH, guikit::k_white, 0.035f));
  EXPECT_EQ(f.interaction(), guikit::Interaction::Pointer);
  // The first segment ends at 49.33 and the next begins at 51.33, so 51 hits neither and the hover
  // must end.
  f.move(51, 14);  // the gap between segments 0 and 1
  EXPECT_EQ(f.interaction(), guikit::Interaction::None);
}

TEST(Segmented, WithoutLabelsOneSegmentSpansTheRowAndOnlyTheTroughIsPainted) {
  plugkit::BoolParam brake("Brake", false);
  WidgetFixture<> f([&] { return guikit::Element<ParamMessage>(Segmented(brake, {})); },
                    {0, 0, 110, 28});
  f.press(105, 14);  // near the right end: still the one segment
  EXPECT_TRUE(f.captured());
  f.release();
  EXPECT_TRUE(f.take_messages().empty());  // it stands for the current value
  const guikit::Image image = f.render();
  // Probed at two heights, because a raised face changes colour from top to bottom and would not
  // match the trough at both.
  for (float x : {10.0f, 55.0f, 100.0f}) {
    SCOPED_TRACE(x);
    testing::expect_color(testing::pixel_at(image, 1, x, 14), theme::TROUGH);
    testing::expect_color(testing::pixel_at(image, 1, x, 6), theme::TROUGH);
  }
}

TEST(Segmented, HeightsOfRowsAndGrids) {
  plugkit::EnumParam param("Choice", 0, variants(8));
  struct Case {
    const char* name;
    std::size_t labels;
    std::optional<std::uint32_t> columns;
    std::optional<float> height;
    float expected;
  };
  // A row is 28 high unless set. A grid has rows of 40 with gaps of 6, but gaps of 4 once the
  // height is set to 30. Five labels in two columns need 3 rows, the last half full. Without
  // labels a grid still keeps one row.
  const Case cases[] = {
      {"row", 3, std::nullopt, std::nullopt, 28},
      {"row of a set height", 3, std::nullopt, 34, 34},
      {"five labels in two columns", 5, 2, std::nullopt, 132},  // 3 x 40 + 2 x 6
      {"grid of a set height", 5, 2, 30, 98},                   // 3 x 30 + 2 x 4
      {"grid without labels", 0, 3, std::nullopt, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetFixture<> f(
        [&] {
          Segmented s(param, std::vector<SegmentLabel>(c.labels, std::string("x")));
          // The builders change s in place.
          if (c.columns) std::move(s).grid(*c.columns);
          if (c.height) std::move(s).height(*c.height);
          return guikit::Element<ParamMessage>(std::move(s));
        },
        {0, 0, 200, 200});
    // The control takes its own height out of the 200 offered, but the full width.
    EXPECT_EQ(f.element_bounds().height, c.expected);
    EXPECT_EQ(f.element_bounds().width, 200);
  }
}

TEST(Segmented, GridCellsTileWithGapsAndNoInset) {
  plugkit::EnumParam param("Choice", 0, variants(5));
  WidgetFixture<> f(
      [&] {
        return guikit::Element<ParamMessage>(
            Segmented(param, texts({"a", "b", "c", "d", "e"})).grid(2));
      },
      {0, 0, 206, 132});
  // Cells 100 wide with a 6 gap; rows 40 high with a 6 gap. Segment 3 is row 1, column 1.
  f.press(106, 46);
  f.release();
  // Row 1, column 1 is segment 1 x 2 + 1 = 3, and 3 / 4 = 0.75. The press at (106, 46) is the
  // cell's very corner, so its upper and left edges count as inside.
  expect_messages(f.take_messages(), {{Kind::Begin, 0}, {Kind::Set, 0.75f}, {Kind::End, 0}}, param);
  f.press(103, 50);  // the column gap
  EXPECT_FALSE(f.captured());
  f.release();
  // Row 2 begins at 2 x 46 = 92, and x 0 still hits because a grid, unlike a row, has no inset.
  f.press(0, 92);  // row 2, the fifth label
  f.release();
  EXPECT_EQ(param.unmodulated_index(), 4);
}

TEST(Segmented, DisabledControlsAndSegmentsIgnorePressesAndDropHover) {
  plugkit::EnumParam level("Bass Level", 0, variants(3));
  bool disabled = false;
  std::uint64_t mask = 0;
  WidgetFixture<> f(
      [&] {
        return guikit::Element<ParamMessage>(
            Segmented(level, texts({"p", "mf", "f"})).disabled(disabled).disabled_segments(mask));
      },
      {0, 0, 150, 28});
  // Bit i turns off segment i, here the middle one. The others keep answering, as the pointer
  // shape over segment 2 shows below.
  mask = 1u << 1;
  f.rebuild();
  f.press(75, 14);
  EXPECT_FALSE(f.captured());
  f.release();
  f.move(125, 14);
  EXPECT_EQ(f.interaction(), guikit::Interaction::Pointer);

  // Now the whole control is disabled: segment 2, which the mask leaves on, must give no pointer
  // shape and accept neither button nor finger.
  disabled = true;
  f.rebuild();
  f.move(126, 14);
  EXPECT_EQ(f.interaction(), guikit::Interaction::None);
  f.press(125, 14);
  f.release();
  f.finger_press(125, 14);
  EXPECT_FALSE(f.captured());
  EXPECT_TRUE(f.messages().empty());
  EXPECT_EQ(level.unmodulated_index(), 0);
}

TEST(Segmented, ShapePreviewsAreASinePeriodAndATriangle) {
  const struct {
    sigwork::LfoShape shape;
    float x;
    float y;
  } cases[] = {
      {sigwork::LfoShape::Sine, 0.0f, 0.0f},       {sigwork::LfoShape::Sine, 0.25f, 1.0f},
      {sigwork::LfoShape::Sine, 0.75f, -1.0f},     {sigwork::LfoShape::Triangle, 0.0f, 0.0f},
      {sigwork::LfoShape::Triangle, 0.25f, 1.0f},  {sigwork::LfoShape::Triangle, 0.5f, 0.0f},
      {sigwork::LfoShape::Triangle, 0.75f, -1.0f}, {sigwork::LfoShape::Triangle, 0.9f, -0.4f},
  };
  // x runs through one period from 0 to 1. The triangle climbs by 4 per unit from its low at 0.75,
  // so 0.9 gives -1 + 0.15 x 4 = -0.4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(lfo_shape_preview(c.shape, c.x), c.y, 1e-5f);
  }
}

TEST(Segmented, ShapeLabelOfTheSelectedSegmentIsDrawnInTheAccent) {
  plugkit::EnumParam shape("Shape", 0, variants(2));
  WidgetFixture<> f(
      [&] {
        return guikit::Element<ParamMessage>(
            Segmented(shape, {ShapeLabel{sigwork::LfoShape::Sine},
                              ShapeLabel{sigwork::LfoShape::Triangle}})
                .width(guikit::Length::fixed(84)));
      },
      {0, 0, 84, 28});
  const guikit::Image image = f.render();
  // Segment 0 spans x 2..41, its centre 21.5; the sine peaks at a quarter of its 22-wide box.
  const guikit::Color peak = testing::pixel_at(image, 1, 21.5f - 5.5f, 8.5f);
  EXPECT_GT(peak.r, 0.5f);
  EXPECT_GT(peak.r, peak.b + 0.2f);  // orange, not grey
  // Segment 1's triangle peaks at the same place of its box, in TEXT_MUTED (grey).
  const guikit::Color other = testing::pixel_at(image, 1, 62.5f - 5.5f, 8.5f);
  // Each segment is (84 - 4 - 2) / 2 = 39 wide, so segment 1 spans 43 to 82 with its centre at
  // 62.5. The pixel must be bright enough to be a line, as an undrawn triangle could pass the grey
  // check alone.
  EXPECT_GT(other.r, 0.2f);
  EXPECT_NEAR(other.r, other.b, 0.15f);
}

}  // namespace
}  // namespace faceplate
