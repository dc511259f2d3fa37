// The Pugl window host under a virtual X server: a child window of a host window, the
// 15 ms frame timer and its refresh events, resizing, screenshots of the real window,
// clipboard and cursor services. Skipped when no X server can be started.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "demo_app.hpp"
#include "guikit/button.hpp"
#include "guikit/container.hpp"
#include "guikit/flex.hpp"
#include "guikit/label.hpp"
#include "guikit/space.hpp"
#include "guikit/text_input.hpp"
#include "guikit/window_host.hpp"
#include "scene_app.hpp"
#include "virtual_display.hpp"

// X11 last: its macros (None, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace guikit::testing {
namespace {

constexpr Color k_panel{0.2f, 0.4f, 0.8f, 1};
constexpr Color k_face{0.9f, 0.5f, 0.1f, 1};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::get().available()) GTEST_SKIP() << "no X server could be started";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1200, 900, 0, 0, 0);
    XMapWindow(display_, parent_);
    XSync(display_, False);
    app_.build = [](Demo& a, Size window) -> Element<Msg> {
      ContainerStyle panel;
      panel.background = k_panel;
      ButtonStyle face;
      face.background = k_face;
      return Container(column(Button(Space(Length::fixed(100), Length::fixed(40)))
                                  .on_press(Msg{"press"})
                                  .style([face](ButtonStatus) { return face; }),
                              Label(a.flag ? "ticked" : "waiting").text_size(14)))
          .width(Length::fixed(window.width))
          .height(Length::fixed(window.height))
          .padding(Padding::all(20))
          .style(panel);
    };
    app_.subscribe = [](Demo&) {
      return Subscription<Msg>::listen_with([](const Event& e, EventStatus) -> std::optional<Msg> {
        if (e.kind == EventKind::WindowMoved && e.position == Point{0, 0}) return Msg{"tick"};
        if (e.kind == EventKind::WindowResized) return Msg{"resized"};
        return std::nullopt;
      });
    };
    app_.on_update = [](Demo& a, const Msg& m) {
      if (m.what == "tick") a.flag = true;
      return Task<Msg>::none();
    };
  }
  void TearDown() override {
    if (display_) {
      XDestroyWindow(display_, parent_);
      XCloseDisplay(display_);
    }
  }

  std::unique_ptr<WindowHost> open(float scale, std::shared_ptr<std::atomic<bool>> flag = nullptr) {
    WindowConfig config;
    config.parent = parent_;
    config.logical_size = {400, 300};
    config.scale = scale;
    config.refresh_flag = std::move(flag);
    auto result = WindowHost::open(config, [this](const Platform& p, Size) {
      return std::make_unique<Runtime<Msg>>(app_, Size{400, 300}, p);
    });
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? std::move(result.value()) : nullptr;
  }

  // The window's pixels as the X server holds them.
  Color screen_pixel(std::uintptr_t window, int x, int y) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return k_transparent;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f, 1};
  }

  // Runs the host until the window shows `expected` at (x, y) (the X server answers in its
  // own time), at most about two seconds; gives the last colour seen.
  Color settled_pixel(WindowHost& host, int x, int y, Color expected) {
    Color c = screen_pixel(host.native_window(), x, y);
    const auto near = [&](Color a) {
      return std::abs(a.r - expected.r) < 0.02f && std::abs(a.g - expected.g) < 0.02f &&
             std::abs(a.b - expected.b) < 0.02f;
    };
    for (int i = 0; i < 100 && !near(c); ++i) {
      host.run_for(0.02);
      c = screen_pixel(host.native_window(), x, y);
    }
    return c;
  }

  Display* display_ = nullptr;
  Window parent_ = 0;
  Demo app_;
};

// Device pixels where the window on the X server differs from `image` (same size).
int pixels_unlike(Display* display, std::uintptr_t window, const Image& image) {
  XSync(display, False);
  XImage* shown = XGetImage(display, window, 0, 0, static_cast<unsigned>(image.width()),
                            static_cast<unsigned>(image.height()), AllPlanes, ZPixmap);
  if (!shown) return image.width() * image.height();
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const unsigned long p = XGetPixel(shown, x, y);
      const Color c = image.pixel(x, y);
      const auto byte = [](float v) { return static_cast<unsigned long>(std::lround(v * 255)); };
      n += ((p >> 16) & 0xFF) != byte(c.r) || ((p >> 8) & 0xFF) != byte(c.g) ||
           (p & 0xFF) != byte(c.b);
    }
  }
  XDestroyImage(shown);
  return n;
}

void expect_near(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 0.02f);
  EXPECT_NEAR(a.g, b.g, 0.02f);
  EXPECT_NEAR(a.b, b.b, 0.02f);
}

TEST_F(WindowTest, OpensAsAChildOfTheHostWindowAndDrawsItsView) {
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    auto host = open(scale);
    ASSERT_TRUE(host);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, host->native_window(), &root, &parent, &children, &count);
    if (children) XFree(children);
    EXPECT_EQ(parent, parent_);
    EXPECT_EQ(host->physical_size(), (Size{400 * scale, 300 * scale}));
    EXPECT_EQ(host->logical_size(), (Size{400, 300}));
    host->run_for(0.15);
    expect_near(settled_pixel(*host, int(10 * scale), int(10 * scale), k_panel), k_panel);
    expect_near(settled_pixel(*host, int(60 * scale), int(40 * scale), k_face), k_face);
    expect_near(host->snapshot().pixel(int(60 * scale), int(40 * scale)), k_face);
  }
}

TEST_F(WindowTest, FrameTimerSwapsTheRefreshFlagAndInjectsTheTick) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto host = open(1.0f, flag);
  ASSERT_TRUE(host);
  // The timer events come from the X server, which may be slow to get its turn on a busy
  // machine: wait for frames rather than for a time, and check they never come early.
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 300 && host->frame_count() < 6; ++i) host->run_for(0.01);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_GE(host->frame_count(), 6);
  EXPECT_GE(elapsed, (host->frame_count() - 1) * 0.015 * 0.9);
  EXPECT_EQ(host->refresh_count(), 0);  // no audio, no tick
  EXPECT_FALSE(app_.flag);
  flag->store(true);
  for (int i = 0; i < 300 && host->refresh_count() == 0; ++i) host->run_for(0.01);
  EXPECT_EQ(host->refresh_count(), 1);
  EXPECT_FALSE(flag->load());
  EXPECT_TRUE(app_.flag);
}

TEST_F(WindowTest, TimerEventsQueuedWhileTheHostWasBusyRunOneFrame) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto host = open(1.0f, flag);
  ASSERT_TRUE(host);
  host->run_for(0.05);
  // The host's thread is away for several timer periods between its idle calls (other
  // editors painting, a slow machine): the timer events wait in the queue. Each idle call
  // runs at most one frame with at most one refresh; a frame per queued event would let an
  // idle call that paints slower than the timer never return.
  int frames = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    flag->store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int before = host->frame_count();
    const int refreshes = host->refresh_count();
    host->idle();
    EXPECT_LE(host->frame_count() - before, 1);
    EXPECT_LE(host->refresh_count() - refreshes, 1);
    frames += host->frame_count() - before;
  }
  EXPECT_GT(frames, 0);
}

TEST_F(WindowTest, ResizingAndRescalingGiveTheViewItsNewLogicalSize) {
  auto host = open(1.0f);
  ASSERT_TRUE(host);
  host->run_for(0.05);
  host->set_physical_size(700, 500);
  EXPECT_EQ(app_.last_size, (Size{700, 500}));
  host->set_scale(1.75f);
  EXPECT_EQ(app_.last_size, (Size{400, 500 / 1.75f}));
  // The X server takes the new size in its own time.
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  for (int i = 0; i < 100 && !(w == 700 && h == 500); ++i) {
    host->run_for(0.02);
    XGetGeometry(display_, host->native_window(), &root, &x, &y, &w, &h, &border, &depth);
  }
  EXPECT_EQ(w, 700u);
  EXPECT_EQ(h, 500u);
  // The panel fills the whole new window.
  expect_near(settled_pixel(*host, 690, 490, k_panel), k_panel);
  host->snapshot().write_png(::testing::TempDir() + "guikit_window.png");
}

TEST_F(WindowTest, ClipboardRoundTripsAndReportsAnUnansweredOwnerAsText) {
  auto host = open(1.0f);
  ASSERT_TRUE(host);
  Clipboard& clipboard = *host->platform().clipboard;
  ASSERT_TRUE(clipboard.write_text("Quarvent preset").ok());
  const Result<std::string> back = clipboard.read_text();
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), "Quarvent preset");
  // Another client takes the selection and never answers: the read gives up with a message.
  XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), parent_, CurrentTime);
  XSync(display_, False);
  const Result<std::string> silent = clipboard.read_text();
  ASSERT_FALSE(silent.ok());
  EXPECT_FALSE(silent.error().empty());
}

// The pointer's screen position, as another client reads it.
ScreenPoint pointer_on_screen(Display* d) {
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
  return {x, y};
}

// The screen position of the window's top-left corner.
ScreenPoint window_origin(Display* d, std::uintptr_t window) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

TEST_F(WindowTest, CursorServicePlacesWindowPointsOnTheScreenAtEveryScaleAndWarpsThere) {
  const float scales[] = {1.0f, 1.75f};
  for (const float scale : scales) {
    SCOPED_TRACE(scale);
    auto host = open(scale);
    ASSERT_TRUE(host);
    host->run_for(0.05);
    const ScreenPoint origin = window_origin(display_, host->native_window());
    CursorControl& cursor = *host->platform().cursor;
    const std::optional<ScreenPoint> at = cursor.screen_point({40, 30.5f});
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, origin.x + std::lround(40 * scale));
    EXPECT_EQ(at->y, origin.y + std::lround(30.5f * scale));
    cursor.warp(*at);
    EXPECT_EQ(pointer_on_screen(display_).x, at->x);
    EXPECT_EQ(pointer_on_screen(display_).y, at->y);
  }
  // The same point after the host changes the window's scale.
  auto host = open(1.0f);
  ASSERT_TRUE(host);
  host->set_scale(2.0f);
  const ScreenPoint origin = window_origin(display_, host->native_window());
  const std::optional<ScreenPoint> at = host->platform().cursor->screen_point({40, 30});
  ASSERT_TRUE(at);
  EXPECT_EQ(at->x, origin.x + 80);
  EXPECT_EQ(at->y, origin.y + 60);
}

TEST_F(WindowTest, HiddenCursorNeedsOneShowForEveryHide) {
  auto host = open(1.0f);
  ASSERT_TRUE(host);
  CursorControl& cursor = *host->platform().cursor;
  {
    // A widget's drag and the host's Hidden interaction each hide once; each needs its show.
    ScopedCursorHide drag(cursor);
    ScopedCursorHide interaction(cursor);
    EXPECT_TRUE(drag.is_hidden());
    EXPECT_EQ(host->hidden_cursor_count(), 2);
    drag.release();
    EXPECT_EQ(host->hidden_cursor_count(), 1);
  }
  EXPECT_EQ(host->hidden_cursor_count(), 0);
}

// The X server sends pointer events before it takes a warp that is already on its way; the
// view sees which of its pointer moves came before the warp and which after.
TEST_F(WindowTest, AWarpTellsThePointerEventsQueuedAheadOfItFromThoseAfterIt) {
  struct Seen {
    float x;
    bool precedes_warp;
  };
  std::vector<Seen> seen;
  CursorControl* cursor = nullptr;
  app_.subscribe = [&seen, &cursor](Demo&) {
    return Subscription<Msg>::listen_with(
        [&seen, &cursor](const Event& e, EventStatus) -> std::optional<Msg> {
          if (e.kind == EventKind::CursorMoved)
            seen.push_back({e.position.x, cursor->event_precedes_warp()});
          return std::nullopt;
        });
  };
  auto host = open(1.0f);
  ASSERT_TRUE(host);
  cursor = host->platform().cursor;
  host->run_for(0.05);
  const ScreenPoint origin = window_origin(display_, host->native_window());
  const auto move_to = [&](int x) {
    XTestFakeMotionEvent(display_, -1, origin.x + x, origin.y + 250, 0);
  };
  const auto click = [&](unsigned button) {
    XTestFakeButtonEvent(display_, button, True, 0);
    XTestFakeButtonEvent(display_, button, False, 0);
  };
  move_to(50);
  XSync(display_, False);
  host->run_for(0.1);
  seen.clear();

  // Moves, a wheel step (a press without a release event) and a click, all sent before the
  // warp; then one move after it.
  move_to(60);
  move_to(70);
  click(4);
  move_to(80);
  click(1);
  XSync(display_, False);
  cursor->warp({origin.x + 50, origin.y + 250});
  move_to(90);
  XSync(display_, False);
  host->run_for(0.1);
  const std::vector<Seen> expected = {{60, true}, {70, true}, {70, true},  {80, true},
                                      {80, true}, {80, true}, {50, false}, {90, false}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].x, expected[i].x);
    EXPECT_EQ(seen[i].precedes_warp, expected[i].precedes_warp);
  }
}

// Sends a synthetic X event to the window, as the X server would deliver input.
void send(Display* d, Window w, XEvent e) {
  e.xany.display = d;
  e.xany.window = w;
  XSendEvent(d, w, False, 0, &e);
  XFlush(d);
}

XEvent key_event(Display* d, Window w, int type, KeySym sym, unsigned state) {
  XEvent e{};
  e.xkey.type = type;
  e.xkey.root = DefaultRootWindow(d);
  e.xkey.subwindow = None;
  e.xkey.time = CurrentTime;
  e.xkey.same_screen = True;
  e.xkey.keycode = XKeysymToKeycode(d, sym);
  e.xkey.state = state;
  (void)w;
  return e;
}

XEvent button_event(int type, int x, int y, unsigned state) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.button = Button1;
  e.xbutton.state = state;
  e.xbutton.same_screen = True;
  return e;
}

TEST_F(WindowTest, PointerAndKeyboardInputReachTheView) {
  std::vector<Event> keys;
  app_.build = [](Demo& a, Size) -> Element<Msg> {
    return column(Button(Space(Length::fixed(100), Length::fixed(40))).on_press(Msg{"press"}),
                  TextInput("", a.first)
                      .on_input([](std::string v) {
                        return Msg{"first", v};
                      })
                      .width(Length::fixed(200)));
  };
  app_.subscribe = [&keys](Demo&) {
    return Subscription<Msg>::listen_with(
        [&keys](const Event& e, EventStatus) -> std::optional<Msg> {
          if (e.kind == EventKind::KeyPressed || e.kind == EventKind::ModifiersChanged)
            keys.push_back(e);
          return std::nullopt;
        });
  };
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    keys.clear();
    app_.log.clear();
    app_.first.clear();
    auto host = open(scale);
    ASSERT_TRUE(host);
    host->run_for(0.05);
    const Window w = host->native_window();
    const auto at = [scale](float v) { return static_cast<int>(v * scale); };
    const auto settle = [&] {
      XSync(display_, False);
      host->run_for(0.05);
    };
    send(display_, w, button_event(ButtonPress, at(50), at(20), 0));
    send(display_, w, button_event(ButtonRelease, at(50), at(20), Button1Mask));
    settle();
    EXPECT_EQ(app_.names(), std::vector<std::string>{"press"});
    // Focus the text input (below the 50 px tall padded button), then type: a, Shift+b (two
    // presses: the second repeats).
    send(display_, w, button_event(ButtonPress, at(20), at(62), 0));
    send(display_, w, button_event(ButtonRelease, at(20), at(62), Button1Mask));
    send(display_, w, key_event(display_, w, KeyPress, XK_a, 0));
    send(display_, w, key_event(display_, w, KeyRelease, XK_a, 0));
    send(display_, w, key_event(display_, w, KeyPress, XK_Shift_L, 0));
    send(display_, w, key_event(display_, w, KeyPress, XK_b, ShiftMask));
    send(display_, w, key_event(display_, w, KeyPress, XK_b, ShiftMask));
    send(display_, w, key_event(display_, w, KeyRelease, XK_b, ShiftMask));
    send(display_, w, key_event(display_, w, KeyRelease, XK_Shift_L, ShiftMask));
    settle();
    EXPECT_EQ(app_.first, "aBB") << ::testing::PrintToString(app_.names());
    std::vector<std::string> seen;
    for (const Event& e : keys) {
      if (e.kind == EventKind::ModifiersChanged) {
        seen.push_back(e.modifiers.shift() ? "shift" : "none");
      } else {
        seen.push_back(e.text + (e.repeat ? " repeat" : "") +
                       (e.physical_key == PhysicalKey::KeyB || e.physical_key == PhysicalKey::KeyA
                            ? ""
                            : " ?"));
      }
    }
    // The Shift press itself has no text; its state change comes first as its own event.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "shift", " ?", "B", "B repeat", "none"}));
  }
}

TEST_F(WindowTest, OpeningAndClosingTwentyTimes) {
  for (int i = 0; i < 20; ++i) {
    auto host = open(i % 2 ? 1.75f : 1.0f);
    ASSERT_TRUE(host);
    host->idle();
  }
}

}  // namespace
}  // namespace guikit::testing

namespace guikit::testing {
namespace {

TEST_F(WindowTest, RefreshTicksAndPointerMovesOverTheGroundPaintNothingWhenTheDrawingIsTheSame) {
  Scene scene;
  show_scene(app_, scene);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    auto host = open(scale, flag);
    ASSERT_TRUE(host);
    for (int i = 0; i < 100 && host->paint_count() == 0; ++i) host->run_for(0.01);
    host->run_for(0.05);
    const int painted = host->paint_count();
    ASSERT_GT(painted, 0);
    // Audio blocks keep setting the flag: every frame rebuilds the view, none paints.
    const int refreshes = host->refresh_count();
    for (int i = 0; i < 20; ++i) {
      flag->store(true);
      host->run_for(0.02);
    }
    EXPECT_GT(host->refresh_count(), refreshes);
    // The pointer moves over the ground beside the panels.
    const Window w = static_cast<Window>(host->native_window());
    for (int y = 20; y < 280; y += 20) {
      XWarpPointer(display_, 0, w, 0, 0, 0, 0, static_cast<int>(350 * scale),
                   static_cast<int>(y * scale));
      XSync(display_, False);
      host->run_for(0.02);
    }
    EXPECT_NEAR(host->runtime().cursor().position().y, 260, 1);
    EXPECT_EQ(host->paint_count(), painted);
    EXPECT_EQ(pixels_unlike(display_, host->native_window(), host->snapshot()), 0);
  }
}

TEST_F(WindowTest, AChangeInOneWidgetRepaintsItsRegionAndTheWindowShowsTheFullRepaint) {
  Scene scene;
  show_scene(app_, scene);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    scene.text = "Level 3";
    auto host = open(scale, flag);
    ASSERT_TRUE(host);
    for (int i = 0; i < 100 && host->paint_count() == 0; ++i) host->run_for(0.01);
    host->run_for(0.05);
    const int painted = host->paint_count();
    scene.text = "Level 12";
    flag->store(true);
    for (int i = 0; i < 100 && host->paint_count() == painted; ++i) host->run_for(0.01);
    ASSERT_EQ(host->paint_count(), painted + 1);
    const Rectangle panel = Scene::panel(2);
    for (const PixelRect& r : host->last_damage()) {
      EXPECT_GE(r.y, panel.y * scale - 3);
      EXPECT_LE(r.y + r.height, panel.bottom() * scale + 3);
      EXPECT_LE(r.x + r.width, panel.right() * scale + 3);
    }
    const Image full = host->snapshot();
    int unlike = pixels_unlike(display_, host->native_window(), full);
    for (int i = 0; i < 100 && unlike > 0; ++i) {
      host->run_for(0.02);
      unlike = pixels_unlike(display_, host->native_window(), full);
    }
    EXPECT_EQ(unlike, 0);
  }
}

}  // namespace
}  // namespace guikit::testing
