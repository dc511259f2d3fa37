/*
 * Tests the fixture that other widget tests stand on: first that it builds an element under the
 * requested UI scale and no longer than that, then that its scripted input reaches a control in
 * order and in the right form. For the second part a recording widget fills the whole area and
 * copies each event into a vector owned by the test, which is compared with a list written by
 * hand.
 */
#include "widget_fixture.hpp"

#include "faceplate/ui_scale.hpp"

#include <gtest/gtest.h>

#include <guikit/space.hpp>

#include <vector>

namespace faceplate {
namespace {

using guikit::EventKind;

TEST(WidgetFixture, BuildsTheElementAtItsUiScaleOnly) {
  struct Case {
    float scale;
    float width;
  };
  const Case cases[] = {{1.0f, 8}, {1.125f, 9}, {1.75f, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    testing::WidgetFixture<> f(
        [] {
          return guikit::Element<ParamMessage>(
              guikit::Space(guikit::Length::fixed(scaled(8)), guikit::Length::fixed(10)));
        },
        {5, 5, 100, 100}, c.scale);
    // The element sits at the area's corner (5, 5). Its width follows the scale, 8 * 1.125 = 9,
    // while the height of 10 was given unscaled and must stay.
    EXPECT_EQ(f.element_bounds(), (guikit::Rectangle{5, 5, c.width, 10}));
    EXPECT_EQ(scaled(8), 8.0f);  // outside the view pass the scale is 1 again
  }
}

// Records what reaches a control: the event kinds, the pointer as the control sees it,
// wheel units and modifiers.
struct Seen {
  EventKind kind;
  bool pointer_available;
  guikit::Point position;
  guikit::ScrollDelta::Unit unit;
  std::uint32_t modifiers;
};

// Keeps only a pointer to the test's vector, since the widget itself is handed over to the
// element. The vector must outlive the fixture.
class Recorder final : public guikit::Widget {
 public:
  explicit Recorder(std::vector<Seen>& seen) : seen_(&seen) {}
  guikit::Sizing size() const override { return {guikit::Length::fill(), guikit::Length::fill()}; }
  guikit::Node layout(guikit::Tree&, const guikit::Limits& limits) override {
    // Taking the largest size allowed makes the control cover the fixture's whole area, so the
    // scripted points land on it.
    return guikit::Node(limits.max());
  }
  void draw(const guikit::Tree&, guikit::Renderer&, const guikit::DrawStyle&, guikit::Layout,
            guikit::Cursor, const guikit::Rectangle&) const override {}
  void update(guikit::Tree&, const guikit::Event& e, guikit::Layout, guikit::Cursor cursor,
              guikit::Shell& shell, const guikit::Rectangle&) override {
    // Resizes are not part of the script and would shift the entries compared by index.
    if (e.kind == EventKind::WindowResized) return;
    // A finger event carries its own position; the cursor may be unavailable at that moment, as it
    // is here after leave().
    seen_->push_back({e.kind, cursor.is_available(), e.is_finger() ? e.position : cursor.position(),
                      e.scroll.unit, e.modifiers.bits});
    // Captures this one kind only, so that captured() can be seen both false and true.
    if (e.kind == EventKind::FingerPressed) shell.capture_event();
  }

 private:
  std::vector<Seen>* seen_;
};

TEST(WidgetFixture, ScriptsPointerFingerWheelAndModifierEvents) {
  std::vector<Seen> seen;
  testing::WidgetFixture<> f([&] { return guikit::Element<ParamMessage>(Recorder(seen)); },
                             {0, 0, 100, 100});
  f.move(10, 20);
  // Shift is reported once, by ModifiersChanged. The wheel events after it carry no modifier bits,
  // so a control that cares about shift must remember it.
  f.hold(guikit::testing::k_shift);
  f.wheel_lines(1);
  f.wheel_pixels(-30);
  f.leave();
  EXPECT_FALSE(f.captured());
  f.finger_press(30, 40, 7);
  EXPECT_TRUE(f.captured());
  using U = guikit::ScrollDelta::Unit;
  // Only wheel events set the unit; the others show its default, Lines. After the pointer leaves,
  // its position reads as the origin.
  const Seen expected[] = {
      {EventKind::CursorMoved, true, {10, 20}, U::Lines, 0},
      {EventKind::ModifiersChanged, true, {10, 20}, U::Lines, guikit::Modifiers::k_shift},
      {EventKind::WheelScrolled, true, {10, 20}, U::Lines, 0},
      {EventKind::WheelScrolled, true, {10, 20}, U::Pixels, 0},
      {EventKind::CursorLeft, false, {}, U::Lines, 0},
      {EventKind::FingerPressed, false, {30, 40}, U::Lines, 0},
  };
  // Stops the test on a count mismatch, before the loop could index past the end of `expected`.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].pointer_available, expected[i].pointer_available);
    EXPECT_EQ(seen[i].position, expected[i].position);
    EXPECT_EQ(seen[i].unit, expected[i].unit);
    EXPECT_EQ(seen[i].modifiers, expected[i].modifiers);
  }
}

}  // namespace
}  // namespace faceplate
