// Every Begin a drag control publishes gets its End: at the release, when the control is
// disabled in mid-drag, and when its tree state is destroyed in mid-drag (a layout swap
// drops it), when it hands the gesture over for the editor to end.
#include "faceplate/gesture_guard.hpp"

#include "faceplate/widgets/footage_slider.hpp"
#include "faceplate/widgets/knob.hpp"
#include "faceplate/widgets/value_bar.hpp"
#include "faceplate/widgets/xy_pad.hpp"
#include "message_trace.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace faceplate {
namespace {

constexpr guikit::Modifiers k_shift{guikit::Modifiers::k_shift};

// The controls, each in a 100 x 100 cell at (100, 100) whose centre is (150, 150).
struct Controls {
  plugkit::FloatParam a{"a", 0.5f, plugkit::FloatRange::linear(0, 1)};
  plugkit::FloatParam b{"b", 0.5f, plugkit::FloatRange::linear(0, 1)};
  bool disabled = false;

  guikit::Element<ParamMessage> knob(bool ring, bool assign) {
    Knob k;
    k.param = a;
    k.diameter = 100;
    k.disabled = disabled;
    k.ring_param = ring ? &b : nullptr;
    k.mod_range = KnobModRange{{theme::ACCENT}, 0.2f, 0.4f};
    if (assign) k.assign = KnobAssign{{}, {}, &b};
    return guikit::Element<ParamMessage>(std::move(k));
  }
  guikit::Element<ParamMessage> slider() {
    FootageSlider s;
    s.param = &a;
    s.height = guikit::Length::fill();
    s.disabled = disabled;
    return guikit::Element<ParamMessage>(std::move(s));
  }
  guikit::Element<ParamMessage> bar() {
    ValueBar v;
    v.param = &a;
    v.height = guikit::Length::fill();
    v.disabled = disabled;
    return guikit::Element<ParamMessage>(std::move(v));
  }
  guikit::Element<ParamMessage> pad() {
    XyPad p;
    p.x_param = &a;
    p.y_param = &b;
    return std::move(p).into_element();
  }
};

using Fixture = testing::WidgetFixture<>;

struct Case {
  const char* name;
  std::function<guikit::Element<ParamMessage>(Controls&)> build;
  // Starts the drag: press (and whatever makes it a drag) and one move.
  std::function<void(Fixture&)> start;
  std::vector<std::string> open;  // the parameters whose gestures it leaves open
};

void press_and_move(Fixture& ui, float x, float y) {
  ui.press(x, y);
  ui.move(x, y - 10);
}

const Case k_cases[] = {
    {"knob value drag",
     [](Controls& c) { return c.knob(false, false); },
     [](Fixture& ui) { press_and_move(ui, 150, 150); },
     {"a"}},
    {"knob ring drag",
     [](Controls& c) { return c.knob(true, false); },
     [](Fixture& ui) {
       ui.press(150 - 44, 150);  // on the ring: radius 100 / 2 - 6
       ui.move(150 - 44, 140);
     },
     {"b"}},
    {"knob assign drag",
     [](Controls& c) { return c.knob(false, true); },
     [](Fixture& ui) {
       ui.press(150, 150);
       ui.move(150, 145);  // past the 3-pixel threshold
     },
     {"b"}},
    {"fine footage slider drag",
     [](Controls& c) { return c.slider(); },
     [](Fixture& ui) {
       ui.hold(k_shift);
       press_and_move(ui, 120, 150);  // the slider is 40 wide
     },
     {"a"}},
    {"value bar drag",
     [](Controls& c) { return c.bar(); },
     [](Fixture& ui) { press_and_move(ui, 150, 106); },  // the bar is 12 high
     {"a"}},
    {"xy pad drag",
     [](Controls& c) { return c.pad(); },
     [](Fixture& ui) { press_and_move(ui, 150, 150); },
     {"a", "b"}},
};

std::vector<std::string> names(const std::vector<plugkit::ParamRef>& params) {
  std::vector<std::string> out;
  for (const plugkit::ParamRef& p : params) out.push_back(p->name());
  return out;
}

TEST(DragControls, AControlDroppedInMidDragHandsItsOpenGesturesToTheEditor) {
  for (const Case& c : k_cases) {
    SCOPED_TRACE(c.name);
    Controls controls;
    Fixture ui{[&] { return c.build(controls); }, {100, 100, 100, 100}};
    c.start(ui);
    ASSERT_FALSE(ui.messages().empty());
    ui.context.calls.clear();
    // A loaded state swaps the layout: the control's tree state goes with the old one.
    ui.remove_element();
    EXPECT_TRUE(ui.context.calls.empty());
    EXPECT_EQ(ui.cursor().hides, ui.cursor().shows);
    EXPECT_EQ(names(take_abandoned_gestures()), c.open);
    // Each gesture is handed over once.
    EXPECT_TRUE(take_abandoned_gestures().empty());
  }
}

TEST(DragControls, AReleasedDragLeavesNothingToEndWhenItsControlGoes) {
  for (const Case& c : k_cases) {
    SCOPED_TRACE(c.name);
    Controls controls;
    Fixture ui{[&] { return c.build(controls); }, {100, 100, 100, 100}};
    c.start(ui);
    ui.release();
    ui.remove_element();
    EXPECT_TRUE(take_abandoned_gestures().empty());
  }
}

TEST(DragControls, DisablingInMidDragEndsTheGestureAtTheNextEvent) {
  // The pad has no disabled form.
  for (const Case& c : k_cases) {
    if (std::string(c.name) == "xy pad drag") continue;
    SCOPED_TRACE(c.name);
    Controls controls;
    Fixture ui{[&] { return c.build(controls); }, {100, 100, 100, 100}};
    c.start(ui);
    ui.take_messages();
    controls.disabled = true;
    ui.rebuild();
    EXPECT_EQ(testing::trace(ui.take_messages()), "End " + c.open.front());
    EXPECT_FALSE(ui.captured());
    EXPECT_EQ(ui.cursor().hides, ui.cursor().shows);
    ui.move(150, 120);
    ui.release();
    EXPECT_TRUE(ui.messages().empty());
    ui.remove_element();
    EXPECT_TRUE(take_abandoned_gestures().empty());
  }
}

}  // namespace
}  // namespace faceplate
