// A knob and a footage slider in a real window under a virtual X server, driven by XTest:
// hidden-cursor drags keep the pointer at the press point, every hide is shown again, and
// the window's pixels follow the face and cap geometry at device scales 1.0 and 1.75.
// Skipped when no X server can be started.
#include "faceplate/param_message.hpp"
#include "faceplate/widgets/footage_slider.hpp"
#include "faceplate/widgets/knob.hpp"
#include "faceplate/widgets/knob_face.hpp"
#include "presets/recording_gui_context.hpp"

#include <gtest/gtest.h>
#include <guikit/flex.hpp>
#include <guikit/window_host.hpp>

#include <cmath>
#include <vector>

// X11 last: its macros (None, Status) would clash with names in the headers above.
#include "virtual_display.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace faceplate {
namespace {

using guikit::Color;

// Knob of diameter 36 at (20, 20): centre (38, 38). Footage slider 40 x 200 at (96, 20):
// centre line x = 116, track from y = 26 over 172 pixels (it has a cap colour).
constexpr float k_knob_x = 38, k_knob_y = 38;
constexpr float k_slider_x = 116, k_track_top = 26, k_track = 172;

int x_errors = 0;
int count_error(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

class Panel final : public guikit::Program<ParamMessage> {
 public:
  guikit::Task<ParamMessage> update(ParamMessage m) override {
    apply_param_message(context, m);
    messages.push_back(m);
    return guikit::Task<ParamMessage>::none();
  }
  guikit::Element<ParamMessage> view(guikit::Size) override {
    Knob knob;
    knob.param = drive;
    knob.diameter = 36;
    FootageSlider slider;
    slider.param = &footage;
    slider.height = guikit::Length::fixed(200);
    slider.cap_color = CAP_IVORY;
    return guikit::Element<ParamMessage>(guikit::Flex::row()
                                             .padding(guikit::Padding::all(20))
                                             .spacing(40)
                                             .push(std::move(knob))
                                             .push(std::move(slider)));
  }

  plugkit::FloatParam drive{"drive", 0.5f, plugkit::FloatRange::linear(0, 1)};
  plugkit::FloatParam footage{"footage", 4.0f, plugkit::FloatRange::linear(0, 8)};
  sigwork::testing::RecordingGuiContext context;
  std::vector<ParamMessage> messages;
};

class DragWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!guikit::testing::VirtualDisplay::get().available())
      GTEST_SKIP() << "no X server could be started";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
      GTEST_SKIP() << "the X server has no XTest";
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1000, 800, 0, 0, 0);
    XMapWindow(display_, parent_);
    XSync(display_, False);
    previous_handler_ = XSetErrorHandler(count_error);
    x_errors = 0;
  }
  void TearDown() override {
    if (!display_) return;
    XSetErrorHandler(previous_handler_);
    XDestroyWindow(display_, parent_);
    XCloseDisplay(display_);
  }

  std::unique_ptr<guikit::WindowHost> open(float scale) {
    guikit::WindowConfig config;
    config.parent = parent_;
    config.logical_size = {400, 300};
    config.scale = scale;
    auto result = guikit::WindowHost::open(config, [this](const guikit::Platform& p, guikit::Size) {
      return std::make_unique<guikit::Runtime<ParamMessage>>(panel_, guikit::Size{400, 300}, p);
    });
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    if (!result.ok()) return nullptr;
    std::unique_ptr<guikit::WindowHost> host = std::move(result.value());
    scale_ = scale;
    // The window's top-left corner on the screen, once the X server has placed it.
    for (int i = 0; i < 100; ++i) {
      host->run_for(0.02);
      Window child = 0;
      XTranslateCoordinates(display_, host->native_window(), DefaultRootWindow(display_), 0, 0,
                            &origin_x_, &origin_y_, &child);
      if (is_viewable(*host)) break;
    }
    return host;
  }
  bool is_viewable(guikit::WindowHost& host) {
    XWindowAttributes a;
    XGetWindowAttributes(display_, host.native_window(), &a);
    return a.map_state == IsViewable;
  }

  // Screen position of a logical window position.
  int screen_x(float x) const { return origin_x_ + static_cast<int>(std::lround(x * scale_)); }
  int screen_y(float y) const { return origin_y_ + static_cast<int>(std::lround(y * scale_)); }

  struct ScreenPoint {
    int x;
    int y;
    friend bool operator==(ScreenPoint, ScreenPoint) = default;
  };
  ScreenPoint pointer() {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
  }
  // Runs the window until `done` holds (the X server and the window answer in their own
  // time), at most a few hundred rounds.
  template <class F>
  bool run_until(guikit::WindowHost& host, F done) {
    for (int i = 0; i < 300; ++i) {
      XSync(display_, False);
      host.run_for(0.005);
      if (done()) return true;
    }
    return false;
  }
  void move_to(ScreenPoint p) {
    XTestFakeMotionEvent(display_, -1, p.x, p.y, 0);
    XFlush(display_);
  }
  void button(bool down) {
    XTestFakeButtonEvent(display_, 1, down, 0);
    XFlush(display_);
  }
  void shift(bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Shift_L), down, 0);
    XFlush(display_);
  }

  // Presses at `at`, makes `moves` vertical moves of `step` screen pixels each, checking
  // that the pointer is put back at the press point after every one, and releases.
  void pinned_drag(guikit::WindowHost& host, ScreenPoint at, int moves, int step) {
    move_to(at);
    ASSERT_TRUE(run_until(host, [&] { return pointer() == at; }));
    host.run_for(0.03);
    button(true);
    ASSERT_TRUE(run_until(host, [&] { return host.hidden_cursor_count() > 0; }));
    for (int i = 0; i < moves; ++i) {
      SCOPED_TRACE(i);
      const std::size_t before = panel_.messages.size();
      move_to({at.x, at.y + step});
      // The move is seen (a Set) and the pointer put back where the press was.
      ASSERT_TRUE(
          run_until(host, [&] { return panel_.messages.size() > before && pointer() == at; }))
          << pointer().x << ", " << pointer().y;
      // A widget's drag and the host's hidden pointer shape: two hides.
      EXPECT_EQ(host.hidden_cursor_count(), 2);
    }
    button(false);
    ASSERT_TRUE(run_until(host, [&] { return host.hidden_cursor_count() == 0; }));
    EXPECT_EQ(pointer(), at);
  }

  // The window's pixel as the X server holds it, at a logical position.
  Color screen_pixel(guikit::WindowHost& host, float x, float y) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, host.native_window(), static_cast<int>(x * scale_),
                              static_cast<int>(y * scale_), 1, 1, AllPlanes, ZPixmap);
    if (!image) return guikit::k_transparent;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f, 1};
  }
  bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f &&
           std::abs(a.b - b.b) < 0.03f;
  }
  // Waits for the window to show `expected` at a logical position; false when it never does.
  bool shows(guikit::WindowHost& host, float x, float y, Color expected) {
    return run_until(host, [&] { return near(screen_pixel(host, x, y), expected); });
  }

  Display* display_ = nullptr;
  Window parent_ = 0;
  XErrorHandler previous_handler_ = nullptr;
  Panel panel_;
  float scale_ = 1.0f;
  int origin_x_ = 0;
  int origin_y_ = 0;
};

TEST_F(DragWindowTest, AKnobDragHidesThePointerAndKeepsItAtThePressPoint) {
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    panel_.drive.set_normalized_value(0.2f);
    panel_.messages.clear();
    auto host = open(scale);
    ASSERT_TRUE(host);
    const ScreenPoint at{screen_x(k_knob_x), screen_y(k_knob_y)};
    pinned_drag(*host, at, 5, -21);
    // Five moves of 21 screen pixels up: 105 / scale logical pixels of 300 for the range.
    EXPECT_NEAR(panel_.drive.normalized_value(), 0.2f + 105 / scale / 300, 0.01f);
    ASSERT_FALSE(panel_.messages.empty());
    EXPECT_EQ(panel_.messages.front().kind, ParamMessage::Kind::Begin);
    EXPECT_EQ(panel_.messages.back().kind, ParamMessage::Kind::End);
    EXPECT_EQ(x_errors, 0);
  }
}

TEST_F(DragWindowTest, AShiftSliderDragHidesThePointerAndMovesATenthPerTrackLength) {
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    panel_.footage.set_normalized_value(0.5f);
    panel_.messages.clear();
    auto host = open(scale);
    ASSERT_TRUE(host);
    shift(true);
    // Four moves down of a quarter track length each: one track length in all.
    const int step = static_cast<int>(std::lround(k_track * scale / 4));
    const ScreenPoint at{screen_x(k_slider_x), screen_y(k_track_top + 0.5f * k_track)};
    pinned_drag(*host, at, 4, step);
    shift(false);
    host->run_for(0.03);
    EXPECT_NEAR(panel_.footage.normalized_value(), 0.5f - 0.1f * (4 * step) / (k_track * scale),
                1e-3f);
    EXPECT_EQ(panel_.messages.front().kind, ParamMessage::Kind::Begin);
    EXPECT_EQ(panel_.messages.back().kind, ParamMessage::Kind::End);
    EXPECT_EQ(x_errors, 0);
  }
}

TEST_F(DragWindowTest, TheWindowShowsTheFaceAndTheCapWhereTheirGeometryPutsThem) {
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    panel_.drive.set_normalized_value(0.5f);
    panel_.footage.set_normalized_value(0.25f);
    auto host = open(scale);
    ASSERT_TRUE(host);
    // The knob at 0.5: the value arc (radius 15) on the left, the bare track on the right.
    EXPECT_TRUE(shows(*host, k_knob_x - 15, k_knob_y, theme::ACCENT));
    EXPECT_TRUE(shows(*host, k_knob_x + 15, k_knob_y, theme::MENU_SELECTED));
    // The slider at 0.25: an ivory cap centred at 26 + 0.75 x 172 = 155, the fill below it.
    const float m = k_track_top + 0.75f * k_track;
    const Color cap = screen_pixel(*host, k_slider_x - 5, m - 3);
    EXPECT_GT(0.299f * cap.r + 0.587f * cap.g + 0.114f * cap.b, 0.75f);
    EXPECT_TRUE(shows(*host, k_slider_x, m + 20, theme::ACCENT));
    EXPECT_FALSE(near(screen_pixel(*host, k_slider_x - 5, m - 10), cap));
    host->snapshot().write_png(::testing::TempDir() + "faceplate_drag_window.png");
  }
}

}  // namespace
}  // namespace faceplate
