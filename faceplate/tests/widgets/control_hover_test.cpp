// The hover look of every control ends when the pointer leaves the window, after which no
// move arrives: the window shows the never-hovered drawing again. A drag keeps its look.
// Driven through the runtime and painted only when a frame is due, as the window paints.
#include "faceplate/button_styles.hpp"
#include "faceplate/pick_list_styles.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/filter_curve.hpp"
#include "faceplate/widgets/footage_slider.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "faceplate/widgets/keyboard.hpp"
#include "faceplate/widgets/knob.hpp"
#include "faceplate/widgets/lamp_tab.hpp"
#include "faceplate/widgets/power_toggle.hpp"
#include "faceplate/widgets/segmented.hpp"
#include "faceplate/widgets/value_bar.hpp"
#include "faceplate/widgets/xy_pad.hpp"
#include "faceplate/widgets/zone_bar.hpp"
#include "graph_fx.hpp"
#include "paint_probe.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>
#include <guikit/button.hpp>
#include <guikit/label.hpp>

#include <array>
#include <functional>
#include <string>

namespace faceplate {
namespace {

using guikit::Element;
using guikit::Interaction;
using guikit::Point;
using guikit::Rectangle;

// Large enough for the bounds of every case below; the widest is the strip, 900 pixels.
constexpr guikit::Size k_window{900, 300};
constexpr Rectangle k_strip{0, 0, 900, 24};
const Rectangle k_graph{20, 20, 336, 216};
// The same inset frame as the graph case gets from its bounds, so the test can work out where the
// handle is drawn.
const GraphFrame k_plot = GraphFrame::inset(k_graph);

// The sum of the three channels, 0 to 3, lets one threshold serve for looks of different hues.
// Alpha is left out.
float brightness(guikit::Color c) {
  return c.r + c.g + c.b;
}

// Each case goes through the same steps: render the idle look, hover (and press in a drag), check
// that the probe pixel changed, then leave the window. Without a drag the shown window must equal
// the idle image again; with one it must equal the image taken just before leaving.
TEST(ControlHover, EndsWhenThePointerLeavesTheWindowExceptInADrag) {
  // The builders below capture these parameters by reference and several widgets keep pointers to
  // them, so they are declared before the cases and outlive every fixture.
  plugkit::BoolParam on("On", false);
  plugkit::FloatParam drive("Drive", 0.5f, plugkit::FloatRange::linear(0, 1));
  plugkit::FloatParam footage("16'", 4.0f, plugkit::FloatRange::linear(0, 8));
  plugkit::FloatParam amount("Amount", 0.5f, plugkit::FloatRange::linear(-1, 1));
  plugkit::FloatParam x("Rate", 0.5f, plugkit::FloatRange::linear(0, 1));
  plugkit::FloatParam y("Depth", 0.5f, plugkit::FloatRange::linear(0, 1));
  plugkit::IntParam split("Split", 2, plugkit::IntRange::linear(0, 5));
  sigwork::FxParams fx = testing::init_fx_params();
  const std::array<bool, 128> held{};

  const auto knob = [&] {
    Knob k;
    k.param = drive;
    k.diameter = 36;
    k.label = "Drive";
    return Element<ParamMessage>(std::move(k));
  };
  // Returns the bar itself and not an element, because the test asks it for the stepper's place
  // before a case turns it into an element.
  const auto zone_bar = [&] {
    Zone zone(36, 96, "Keys");
    zone.binding = ZoneBinding{"Split", &split};
    return ZoneBar(36, 96).zone(std::move(zone));
  };
  // The dereference relies on zone 0 having a stepper in this strip. The case hovers its centre
  // and probes 1.5 pixels inside its left edge, clear of the middle.
  const Rectangle stepper = *zone_bar().stepper_rect(k_strip, 0);
  // Must use the same 1000 Hz as the view in the graph handle case. The height is 0.2 of the plot,
  // y 68 for a plot that starts at 28 and is 200 high.
  const Point cutoff{k_plot.x0 + freq_to_axis(1000.0f) * k_plot.pw, k_plot.y0 + 0.2f * k_plot.ph};

  struct Case {
    const char* name;
    // Called by the fixture to build the element, so a case holds a recipe and not a widget.
    std::function<Element<ParamMessage>()> build;
    Rectangle bounds;
    Point over;   // where the pointer hovers
    // Differs from `over` where the hover look appears away from the pointer, as with the knob's
    // value text or the ring on the xy pad.
    Point probe;  // a pixel of the hover look
    float lift;   // +1: the hover look is brighter there, -1: darker
    Interaction hovered;
    bool drag;  // the left button is held from `over` on while the pointer leaves
  };
  const Case cases[] = {
      {"segmented",
       [&] {
         return Element<ParamMessage>(Segmented(on, {std::string("Run"), std::string("Brake")}));
       },
       {0, 0, 110, 100},
       {80, 14},
       {80, 14},
       1,
       Interaction::Pointer,
       false},
      {"lamp tab",
       [&] { return Element<ParamMessage>(LampTab(on, "On", CAP_IVORY)); },
       {0, 0, 110, 100},
       {26, 45},
       {26, 45},
       1,
       Interaction::Pointer,
       false},
      {"power toggle",
       [&] { return Element<ParamMessage>(PowerToggle(on)); },
       {0, 0, 110, 100},
       {3, 12},
       {3, 12},
       1,
       Interaction::Pointer,
       false},
      // The body lightens and the value text replaces the label.
      {"knob", knob, {20, 20, 48, 54}, {44, 30}, {44, 46}, 1, Interaction::Pointer, false},
      {"footage slider",
       [&] {
         FootageSlider s;
         // Footage 4 is the middle of 0..8, and the middle of the 200 pixel height is y 120. The
         // probe at y 117 sits beside that point, while the pointer hovers far above it at y 60.
         s.param = &footage;
         s.height = guikit::Length::fixed(200);
         s.cap_color = CAP_IVORY;
         return Element<ParamMessage>(std::move(s));
       },
       {50, 20, 40, 200},
       {70, 60},
       {66, 117},
       1,
       Interaction::Pointer,
       false},
      {"value bar",
       [&] {
         ValueBar b;
         // 0.5 in -1..1 is three quarters of the way across, x 170, and the bar's centre is x 120.
         // The probe at x 140 falls between the two, while the pointer is at x 60 on the other
         // side of the centre.
         b.param = &amount;
         b.color = {0.2f, 0.9f, 0.3f, 1};
         b.bipolar = true;
         return Element<ParamMessage>(std::move(b));
       },
       {20, 50, 200, 40},
       {60, 56},
       {140, 56},
       1,
       Interaction::Pointer,
       false},
      // A ring around the dot and the readout beside it.
      {"xy pad",
       [&] {
         XyPad pad;
         // Both values are 0.5, so the dot belongs at the centre of the pad, 136, 136. The probe
         // lies 13.5 pixels to its right and far from the pointer at 60, 60.
         pad.x_param = &x;
         pad.y_param = &y;
         pad.x_label = "Rate";
         pad.y_label = "Depth";
         return std::move(pad).into_element();
       },
       {20, 20, 232, 232},
       {60, 60},
       {149.5f, 136},
       1,
       Interaction::Crosshair,
       false},
      {"keyboard key",
       [&] {
         // Notes 36 to 96 are five octaves and a closing C, 36 white keys, which gives 24 pixels
         // each over 864. The point 12, 190 is then the middle of the lowest white key, near its
         // bottom edge where no black key reaches.
         return Element<ParamMessage>(Keyboard(held)
                                          .range(std::pair<std::uint8_t, std::uint8_t>{36, 96})
                                          .height(guikit::Length::fixed(48)));
       },
       {0, 150, 864, 48},
       {12, 190},
       {12, 190},
       1,
       Interaction::Pointer,
       false},
      {"zone stepper",
       [&] { return zone_bar().into_element(); },
       k_strip,
       {stepper.x + stepper.width / 2, stepper.y + stepper.height / 2},
       {stepper.x + 1.5f, stepper.y + stepper.height / 2},
       -1,
       Interaction::Pointer,
       false},
      {"graph handle",
       [&] {
         FilterCurve v;
         v.cutoff_param = &fx.filter.cutoff;
         v.resonance_param = &fx.filter.res;
         v.color = {1, 0, 0, 1};
         v.cutoff = 1000.0f;
         v.resonance = 0.3f;
         v.mode = 2;  // band pass: the handle on the 0 dB line
         return std::move(v).into_element();
       },
       k_graph,
       {cutoff.x + 3, cutoff.y},
       {cutoff.x, cutoff.y - 11},
       1,
       Interaction::Grab,
       false},
      {"menu button",
       [&] {
         // The message is not sent in this test: the case hovers without pressing. The probe lies
         // near the button's corner, so that it reads the background and not the text.
         return Element<ParamMessage>(guikit::Button(guikit::text("Copy"))
                                          .style(menu_button_style)
                                          .on_press(ParamMessage::end(drive)));
       },
       {20, 20, 80, 24},
       {40, 32},
       {30, 26},
       1,
       Interaction::Pointer,
       false},
      {"pick list",
       [&] {
         return Element<ParamMessage>(styled_pick_list(
             {"Sine", "Square"}, 0,
             {std::any(ParamMessage::end(drive)), std::any(ParamMessage::end(drive))}, 100,
             theme::ACCENT));
       },
       {20, 20, 100, 22},
       {60, 31},
       {60, 21},
       1,
       Interaction::Pointer,
       false},
      // Held down, the knob keeps its lifted, pressed look with the value text in the accent.
      {"knob in a drag", knob, {20, 20, 48, 54}, {44, 30}, {44, 46}, 1, Interaction::Hidden, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per case starts without a pointer, so no hover carries over from the case
    // before.
    testing::WidgetFixture<> f(c.build, c.bounds, 1.0f, k_window);
    const Rectangle window{0, 0, k_window.width, k_window.height};
    // Taken before the first pointer event; this is the reference for the look after leaving.
    const guikit::Image idle = f.render();
    f.move(c.over.x, c.over.y);
    if (c.drag) f.press();
    EXPECT_EQ(f.interaction(), c.hovered);
    const guikit::Color before = testing::pixel_at(idle, 1, c.probe.x, c.probe.y);
    // Reads what the window shows, which is painted only when a frame is due. A widget that
    // changed its hover state without asking for a redraw would still show the idle pixel here.
    const guikit::Color lifted = testing::pixel_at(f.shown(), 1, c.probe.x, c.probe.y);
    // The sign of `lift` turns a darker look into a positive difference too. 0.02 is about five
    // steps of one 8-bit channel.
    EXPECT_GT(c.lift * (brightness(lifted) - brightness(before)), 0.02f);
    const guikit::Image look = f.render();

    f.leave();
    if (c.drag) {
      // The pointer shape must also survive the leave while the button is held.
      EXPECT_EQ(f.interaction(), c.hovered);
      EXPECT_EQ(testing::differing_pixels(f.shown(), look, 1, window), 0);
      // The drag goes on outside the window.
      f.take_messages();
      // The messages of the press were taken just before, so what is found next comes from this
      // move alone. y -30 is above the window.
      f.move(c.over.x, -30);
      EXPECT_FALSE(f.take_messages().empty());
      f.release();
    } else {
      EXPECT_EQ(f.interaction(), Interaction::None);
      // Compares the whole window and not just the probe, so a leftover highlight elsewhere fails
      // as well.
      EXPECT_EQ(testing::differing_pixels(f.shown(), idle, 1, window), 0);
    }
  }
}

}  // namespace
}  // namespace faceplate
