// The Pugl window host under a virtual X server: a child window of a host window, the
// 15 ms frame timer and its refresh events, resizing, screenshots of the real window,
// clipboard and cursor services. Skipped when no X server can be started.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "demo_app.hpp"
#include "guikit/button.hpp"
#include "guikit/container.hpp"
#include "guikit/flex.hpp"
#include "guikit/label.hpp"
#include "guikit/space.hpp"
#include "guikit/window_host.hpp"

// X11 last: its macros (None, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guikit::testing {
namespace {

// An Xvfb server started for this test program, or the display already set when Xvfb is
// not installed.
class VirtualDisplay {
 public:
  static VirtualDisplay& get() {
    static VirtualDisplay d;
    return d;
  }
  bool available() const { return available_; }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  VirtualDisplay() {
    if (access("/usr/bin/Xvfb", X_OK) == 0) {
      start();
      return;
    }
    if (Display* d = XOpenDisplay(nullptr)) {
      XCloseDisplay(d);
      available_ = true;
    }
  }
  // Xvfb picks a free display itself and reports its number through a pipe, so test
  // programs running side by side never share a server.
  void start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
            "-nolisten", "tcp", "-noreset", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    const std::string name = ":" + number;
    if (!number.empty()) {
      if (Display* d = XOpenDisplay(name.c_str())) {
        XCloseDisplay(d);
        setenv("DISPLAY", name.c_str(), 1);
        available_ = true;
        return;
      }
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  bool available_ = false;
};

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
                              Label(a.flag ? "ticked" : "waiting").size(14)))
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

  Display* display_ = nullptr;
  Window parent_ = 0;
  Demo app_;
};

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
    expect_near(screen_pixel(host->native_window(), int(10 * scale), int(10 * scale)), k_panel);
    expect_near(screen_pixel(host->native_window(), int(60 * scale), int(40 * scale)), k_face);
    expect_near(host->snapshot().pixel(int(60 * scale), int(40 * scale)), k_face);
  }
}

TEST_F(WindowTest, FrameTimerSwapsTheRefreshFlagAndInjectsTheTick) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto host = open(1.0f, flag);
  ASSERT_TRUE(host);
  host->run_for(0.2);
  EXPECT_GE(host->frame_count(), 6);  // about 13 frames of 15 ms
  EXPECT_LE(host->frame_count(), 16);
  EXPECT_EQ(host->refresh_count(), 0);  // no audio, no tick
  EXPECT_FALSE(app_.flag);
  flag->store(true);
  host->run_for(0.05);
  EXPECT_EQ(host->refresh_count(), 1);
  EXPECT_FALSE(flag->load());
  EXPECT_TRUE(app_.flag);
}

TEST_F(WindowTest, ResizingAndRescalingGiveTheViewItsNewLogicalSize) {
  auto host = open(1.0f);
  ASSERT_TRUE(host);
  host->run_for(0.05);
  host->set_physical_size(700, 500);
  EXPECT_EQ(app_.last_size, (Size{700, 500}));
  host->set_scale(1.75f);
  EXPECT_EQ(app_.last_size, (Size{400, 500 / 1.75f}));
  host->run_for(0.1);
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  XGetGeometry(display_, host->native_window(), &root, &x, &y, &w, &h, &border, &depth);
  EXPECT_EQ(w, 700u);
  EXPECT_EQ(h, 500u);
  // The panel fills the whole new window.
  expect_near(screen_pixel(host->native_window(), 690, 490), k_panel);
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

TEST_F(WindowTest, CursorServiceWarpsAndReadsThePointer) {
  auto host = open(1.0f);
  ASSERT_TRUE(host);
  CursorControl& cursor = *host->platform().cursor;
  cursor.warp({123, 77});
  const std::optional<ScreenPoint> at = cursor.position();
  ASSERT_TRUE(at);
  EXPECT_EQ(at->x, 123);
  EXPECT_EQ(at->y, 77);
  {
    ScopedCursorHide hidden(cursor);
    EXPECT_TRUE(hidden.is_hidden());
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
