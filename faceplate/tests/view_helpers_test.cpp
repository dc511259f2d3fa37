/*
 * Builds panels, headings, tabs and boxes at a chosen UI scale, draws them in a 300 x 120 window
 * and compares node bounds and single pixels with computed values. The scale applies only while an
 * element is built; layout and drawing follow after it has been restored. Most checks run at 1 and
 * 1.75 to separate the gaps that scale from the bars and boxes that keep their size. The last test
 * drives the tabs through a small program instead, to see which messages clicks produce.
 */
#include "faceplate/view_helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "element_probe.hpp"
#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"
#include "guikit/space.hpp"
#include "harness.hpp"
#include "paint_probe.hpp"

namespace faceplate {
namespace {

using guikit::Length;
using guikit::Node;
using guikit::Rectangle;
using guikit::Space;
using testing::draw_element;
using testing::DrawnElement;
using testing::expect_color;
using testing::pixel_at;

// Expected widths follow from the 300 here. The height must hold the tallest panel, 22 + 40 + 2 *
// 14 = 90 at scale 1.75.
constexpr guikit::Size k_window{300, 120};

// Pairs a scale with what a length of 8 becomes under it, written out so that the expectations
// don't rest on the scaling code itself.
struct ScaleCase {
  float scale;
  float scaled_8;
};
const ScaleCase k_scale_cases[] = {{1.0f, 8}, {1.75f, 14}};

// Absolute bounds of a node reached from `root` by child indices.
Rectangle bounds_of(const Node& root, std::initializer_list<std::size_t> path) {
  const Node* node = &root;
  Rectangle b = root.bounds();
  for (std::size_t i : path) {
    node = &node->children()[i];
    // A child's bounds are relative to its parent, so the parent's absolute corner is added at
    // each step: a body at y = 22 with content at (8, 8) inside gives (8, 30). An empty path
    // returns the root's own bounds.
    b = node->bounds().translate({b.x, b.y});
  }
  return b;
}

// Builds under the UI scale, as the editor's view pass does, then lays out and draws.
template <class Build>
DrawnElement build_at(float scale, Build build) {
  guikit::AnyElement element;
  {
    // The inner block ends the scale before draw_element runs, so a helper that read the scale
    // only at layout would get 1 and fail the 1.75 cases.
    const ScopedUiScale ui(scale);
    element = build();
  }
  return draw_element(element, k_window);
}

TEST(ViewHelpers, EmptyTitledPanelKeepsItsHeaderBarWhileTheBodyPaddingScales) {
  for (const ScaleCase& c : k_scale_cases) {
    SCOPED_TRACE(c.scale);
    const DrawnElement panel = build_at(c.scale, [] {
      return titled_panel(std::nullopt, {}, Space(Length::fill(), Length::fixed(40)));
    });
    // Panel > column > [header column > [bar, hairline], body > content].
    EXPECT_EQ(bounds_of(panel.node, {0, 0, 0}), (Rectangle{0, 0, 300, 21}));
    EXPECT_EQ(bounds_of(panel.node, {0, 0, 1}), (Rectangle{0, 21, 300, 1}));
    EXPECT_EQ(bounds_of(panel.node, {0, 1, 0}),
              (Rectangle{c.scaled_8, 22 + c.scaled_8, 300 - 2 * c.scaled_8, 40}));
    EXPECT_EQ(panel.node.size(), (guikit::Size{300, 22 + 40 + 2 * c.scaled_8}));
    // The first and last pixel rows of the bar, sampled at their centres, show that its colour
    // fills the full 21 pixels.
    expect_color(pixel_at(panel.image, 1, 150, 0.5f), theme::HEADER_BG);
    expect_color(pixel_at(panel.image, 1, 150, 20.5f), theme::HEADER_BG);
    // The hairline is #0A0B0C: its blue is 12/255, one step below PANEL_BG's.
    const guikit::Color hairline = pixel_at(panel.image, 1, 150, 21.5f);
    EXPECT_EQ(hairline, guikit::Color::rgb8(0x0A, 0x0B, 0x0C));
    EXPECT_NE(hairline, theme::PANEL_BG);
    // Below it the body's gradient, FACE_LOW at the panel's top to MENU_BG at 0.4 of it.
    const float t = 22.5f / panel.node.size().height / 0.4f;
    expect_color(pixel_at(panel.image, 1, 150, 22.5f),
                 mix_color(theme::FACE_LOW, theme::MENU_BG, t), 2.0f / 255);
  }
}

TEST(ViewHelpers, TitledPanelPutsTheRightHandElementAtTheBarsRightEdge) {
  struct Case {
    const char* name;
    std::optional<std::string_view> title;
    std::size_t right_index;  // of the right-hand element in the header row
  };
  const Case cases[] = {{"no title", std::nullopt, 1}, {"title", "Drive", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawnElement panel = build_at(1.0f, [&] {
      return titled_panel(c.title, Space(Length::fixed(20), Length::fixed(10)),
                          Space(Length::fixed(50), Length::fixed(30)));
    });
    // The path leads through the bar to its row. A title adds one child before the right-hand
    // element, hence the index from the case.
    const Rectangle right = bounds_of(panel.node, {0, 0, 0, 0, c.right_index});
    EXPECT_EQ(right.right(), 300 - 10);
    // A 10 px element centred in the 21 px bar lands at 5.5; layout positions are not rounded to
    // whole pixels.
    EXPECT_EQ(right.y, (21 - 10) / 2.0f);
    if (c.title) {
      const Rectangle title = bounds_of(panel.node, {0, 0, 0, 0, 0});
      EXPECT_EQ(title.x, 10);
      EXPECT_GT(title.width, 20);
    }
  }
}

TEST(ViewHelpers, SectionHeadingRuleFollowsTheScaledGap) {
  for (const ScaleCase& c : k_scale_cases) {
    SCOPED_TRACE(c.scale);
    const DrawnElement heading = build_at(c.scale, [] { return section_heading("Tone"); });
    // The label's width depends on the font, so the rule is checked relative to the label and to
    // the window's right edge.
    const Rectangle label = bounds_of(heading.node, {0});
    const Rectangle rule = bounds_of(heading.node, {1});
    EXPECT_EQ(rule.x, label.right() + c.scaled_8);
    EXPECT_EQ(rule.right(), 300);
    EXPECT_EQ(rule.height, 1);
    EXPECT_FLOAT_EQ(rule.center().y, label.center().y);
    // One pixel of MENU_SELECTED, spread over the rows the unsnapped rule straddles.
    EXPECT_NEAR(testing::ink(heading.image, 1, {200, 0, 1, 20}), 1.0f, 0.01f);
    // Half a pixel below the rule's top is its middle, which falls in a row it covers at least by
    // half. Setting alpha to 1 removes that partial coverage from the comparison.
    expect_color(pixel_at(heading.image, 1, 200, rule.y + 0.5f).with_alpha(1), theme::MENU_SELECTED,
                 2.0f / 255);
  }
}

TEST(ViewHelpers, TabsAndBoxesKeepTheirFixedHeightsAtEveryScale) {
  for (const ScaleCase& c : k_scale_cases) {
    SCOPED_TRACE(c.scale);
    const DrawnElement tabs = build_at(c.scale, [] {
      return segmented_tabs({"Organ", "FX"}, 0, [](std::size_t i) { return static_cast<int>(i); });
    });
    // Trough padding 2, tab spacing 2, the tabs sharing the rest equally.
    EXPECT_EQ(bounds_of(tabs.node, {0, 0}), (Rectangle{2, 2, 147, 24}));
    EXPECT_EQ(bounds_of(tabs.node, {0, 1}), (Rectangle{151, 2, 147, 24}));
    EXPECT_EQ(tabs.node.size(), (guikit::Size{300, 28}));

    const DrawnElement box =
        build_at(c.scale, [] { return fixed_box(Space(Length::fixed(30), Length::fixed(10))); });
    // The content gains 8 in width, 4 of it on the left, and is centred in the fixed height: (32 -
    // 10) / 2 = 11.
    EXPECT_EQ(box.node.size(), (guikit::Size{38, 32}));
    EXPECT_EQ(bounds_of(box.node, {0}), (Rectangle{4, 11, 30, 10}));
    expect_color(pixel_at(box.image, 1, 19, 0.5f), theme::WELL_BG);

    const DrawnElement padded =
        build_at(c.scale, [] { return padding_box(Space(Length::fixed(30), Length::fixed(10))); });
    // Padding adds 16 to the width and 10 to the height at both scales, unlike the panel's body
    // padding.
    EXPECT_EQ(padded.node.size(), (guikit::Size{46, 20}));

    const DrawnElement rule = build_at(c.scale, [] { return rule_line(theme::ACCENT); });
    EXPECT_EQ(rule.node.size(), (guikit::Size{300, 1}));
    expect_color(pixel_at(rule.image, 1, 150, 0.5f), theme::ACCENT);
    // The row beneath stays fully transparent, so the rule has not spread past its one pixel.
    EXPECT_EQ(pixel_at(rule.image, 1, 150, 1.5f).a, 0.0f);
  }
}

TEST(ViewHelpers, OnlyTheSelectedTabIsRaised) {
  struct Case {
    std::size_t selected;
    bool raised[3];
  };
  // With three tabs, 3 is just past the end and 99 far beyond. Both are accepted and raise no tab;
  // the empty braces set all three flags to false.
  const Case cases[] = {{0, {true, false, false}}, {2, {false, false, true}}, {3, {}}, {99, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    const DrawnElement tabs = build_at(1.0f, [&] {
      return segmented_tabs({"A", "B", "C"}, c.selected,
                            [](std::size_t i) { return static_cast<int>(i); });
    });
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const Rectangle tab = bounds_of(tabs.node, {0, i});
      // Above the label (which starts 5 px down), clear of the rounded corners and of
      // the trough's top shade.
      const guikit::Color p = pixel_at(tabs.image, 1, tab.x + 10, tab.y + 3.5f);
      if (c.raised[i]) {
        // The raised face is a vertical gradient over the tab's 24 px, so 3.5 px down the colour
        // is 3.5 / 24, about 0.15, of the way to FACE_LOW.
        expect_color(p, mix_color(theme::FIELD_BG, theme::FACE_LOW, 3.5f / 24), 3.0f / 255);
      } else {
        expect_color(p, theme::TROUGH);
      }
    }
  }
}

// Records tab messages in order of arrival. The view keeps tab 1 selected whatever was pressed,
// and multiplies the index by 10 so that a published message can't be mistaken for a bare index.
class TabsApp final : public guikit::Program<int> {
 public:
  guikit::Task<int> update(int index) override {
    pressed.push_back(index);
    return guikit::Task<int>::none();
  }
  guikit::Element<int> view(guikit::Size) override {
    return segmented_tabs({"A", "B", "C"}, 1,
                          [](std::size_t i) { return static_cast<int>(i) * 10; });
  }
  std::vector<int> pressed;
};

TEST(ViewHelpers, PressingATabPublishesItsIndexMessage) {
  TabsApp app;
  guikit::testing::Harness<int> h(app, {300, 40});
  // Each tab is about 97 px wide, so x = 250, 20 and 150 hit the third, first and second. The last
  // click shows that the tab already selected publishes too.
  h.click(250, 14);
  h.click(20, 14);
  h.click(150, 14);
  EXPECT_EQ(app.pressed, (std::vector<int>{20, 0, 10}));
}

}  // namespace
}  // namespace faceplate
