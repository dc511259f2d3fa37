// The editor of the built plug-in in a host window under a virtual X server, in both
// formats, while the driver's audio thread processes: pointer and keys come through XTest,
// the host records the gestures it receives, pixels are read back from the X server, and
// screenshots are left in the test temp directory for people to look at.
#include "conformance_fixture.hpp"
#include "hosted_editor.hpp"
#include "virtual_display.hpp"
#include "x11_host_window.hpp"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace integration {
namespace {

constexpr std::uint32_t k_ground = 0x08090A;
constexpr std::uint32_t k_block = 512;

int red(std::uint32_t p) {
  return static_cast<int>(p >> 16 & 0xFF);
}
int green(std::uint32_t p) {
  return static_cast<int>(p >> 8 & 0xFF);
}
int blue(std::uint32_t p) {
  return static_cast<int>(p & 0xFF);
}
bool is_accent(std::uint32_t p) {  // #FF8A3D and its gradient's lower end
  return red(p) > 0xC0 && green(p) > 0x60 && green(p) < 0xA0 && blue(p) < 0x50;
}
bool is_text(std::uint32_t p) {  // #E9EBEE, anti-aliased at its edges
  return red(p) > 0xB0 && std::abs(red(p) - blue(p)) < 0x18;
}

// Owns the X clipboard with a fixed text and answers every request for it from its own
// connection and thread, as another application would.
class ClipboardOwner {
 public:
  explicit ClipboardOwner(std::string text) : text_(std::move(text)) {
    display_ = XOpenDisplay(nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
    thread_ = std::thread([this] { serve(); });
  }
  ~ClipboardOwner() {
    stop_ = true;
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 10);
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.property = r.property;
        reply.time = r.time;
        if (r.target == targets_) {
          const Atom offered[] = {utf8_, XA_STRING};
          XChangeProperty(display_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(offered), 2);
        } else if (r.target == utf8_ || r.target == XA_STRING) {
          XChangeProperty(display_, r.requestor, r.property, r.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text_.data()),
                          static_cast<int>(text_.size()));
        } else {
          reply.property = None;
        }
        XSendEvent(display_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
      }
    }
  }

  std::string text_;
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = 0, utf8_ = 0, targets_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class EditorWindow : public ConformanceTest {
 protected:
  void SetUp() override {
    if (!guikit::testing::VirtualDisplay::get().available())
      GTEST_SKIP() << "no X server could be started";
    int event = 0, error = 0, major = 0, minor = 0;
    host_window_.emplace();
    ASSERT_TRUE(host_window_->ok());
    if (!XTestQueryExtension(host_window_->display(), &event, &error, &major, &minor))
      GTEST_SKIP() << "the X server has no XTest";
    driver_ = make_running(48000.0, k_block);
    editor_ = hosted_editor(format(), *driver_);
    preset_ = driver_->param_named("Preset")->id;
  }
  void TearDown() override {
    editor_.reset();
    driver_.reset();
    host_window_.reset();
    ConformanceTest::TearDown();
  }

  bool open(double scale) {
    if (!editor_->open(host_window_->id(), scale)) return false;
    return frames_until([this] { return host_window_->child() != 0; });
  }
  // Opens at host scale 1 and, for any other size than the default 900 x 580, resizes.
  bool open_sized(int width, int height) {
    if (!open(1.0)) return false;
    if (width == 900 && height == 580) return true;
    return editor_->resize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  }
  // One frame of the host: an audio block, then the editor's timer; the next frame is due
  // 15 ms later. Returns the block's energy.
  double frame(std::span<const HostEvent> events = {}) {
    driver_->process(k_block, events, nullptr);
    const double energy = block_energy(*driver_);
    editor_->timer();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    return energy;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until `done` holds, at most about two seconds (the X server answers in its own
  // time); whether it came to hold.
  bool frames_until(const std::function<bool()>& done) {
    for (int i = 0; i < 130; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  WindowCapture shot() { return host_window_->capture(host_window_->child()); }
  std::uint32_t pixel(int x, int y) { return shot().at(x, y); }

  Display* display() { return host_window_->display(); }
  void move_pointer(int x, int y) {
    XTestFakeMotionEvent(display(), -1, x, y, 0);
    XFlush(display());
    frames(2);
  }
  void button(bool down) {
    XTestFakeButtonEvent(display(), 1, down ? True : False, 0);
    XFlush(display());
    frames(2);
  }
  void click(int x, int y) {
    move_pointer(x, y);
    button(true);
    button(false);
  }
  void key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display(), sym);
    XTestFakeKeyEvent(display(), code, True, 0);
    XTestFakeKeyEvent(display(), code, False, 0);
    XFlush(display());
    frames(3);
  }
  void type(const std::string& text) {
    for (const char c : text) key(static_cast<KeySym>(c));
  }
  std::string preset_name() {
    return driver_->text(preset_, driver_->value(preset_)).value_or("?");
  }
  void screenshot(const std::string& name) {
    if (access("/usr/bin/import", X_OK) != 0) return;
    const std::string path =
        ::testing::TempDir() + "quarvent_" + format_name(format()) + "_" + name + ".png";
    const std::string command = "/usr/bin/import -window " + std::to_string(host_window_->child()) +
                                " " + path + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  std::optional<X11HostWindow> host_window_;
  std::unique_ptr<PluginDriver> driver_;
  std::unique_ptr<HostedEditor> editor_;
  std::uint32_t preset_ = 0;
};

// The cap colours of the footage sliders and the booster tabs.
bool is_ivory(std::uint32_t p) {
  return red(p) > 200 && green(p) > 195 && blue(p) > 185;
}
bool is_cap_red(std::uint32_t p) {
  return red(p) > 140 && green(p) < 95 && blue(p) < 85;
}
bool is_green(std::uint32_t p) {
  return green(p) > red(p) + 40 && green(p) > blue(p) + 20;
}
bool differs(const WindowCapture& a, const WindowCapture& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (a.at(x, y) != b.at(x, y)) return true;
  return false;
}

// The first column at or right of x0 on row y whose pixel is brighter than the ground.
int first_lit_column(const WindowCapture& c, int x0, int y0, int y1) {
  for (int x = x0; x < c.width; ++x)
    for (int y = y0; y < y1; ++y)
      if (red(c.at(x, y)) > 0x80) return x;
  return -1;
}
// The last column on row y that is not the ground.
int last_drawn_column(const WindowCapture& c, int y) {
  for (int x = c.width - 1; x >= 0; --x)
    if (c.at(x, y) != k_ground) return x;
  return -1;
}
// Rows from y0 down to y1 that hold some pixel brighter than 0x80 (the title's ink).
int ink_rows(const WindowCapture& c, int x0, int x1, int y0, int y1) {
  int rows = 0;
  for (int y = y0; y < y1; ++y) {
    bool ink = false;
    for (int x = x0; x < x1 && !ink; ++x) ink = red(c.at(x, y)) > 0x80;
    rows += ink ? 1 : 0;
  }
  return rows;
}

TEST_P(EditorWindow, LaysOutTheHeaderAndKeyboardAndTheScopeFollowsTheSound) {
  ASSERT_TRUE(open(1.0));
  ASSERT_TRUE(frames_until([this] { return pixel(2, 2) == k_ground && pixel(600, 570) != 0; }));
  frames(4);
  screenshot("900x580");
  const WindowCapture c = shot();
  ASSERT_EQ(c.width, 900);
  ASSERT_EQ(c.height, 580);
  EXPECT_EQ(c.at(2, 2), k_ground);
  EXPECT_NE(c.at(450, 300), k_ground);  // the organ page's model panel
  const int title = first_lit_column(c, 0, 10, 34);
  EXPECT_GE(title, 12);
  EXPECT_LE(title, 14);
  // The preset well 144..544 and the tabs' trough 644..764 on the ground.
  EXPECT_EQ(c.at(142, 22), k_ground);
  EXPECT_NE(c.at(146, 22), k_ground);
  EXPECT_NE(c.at(542, 22), k_ground);
  EXPECT_EQ(c.at(546, 22), k_ground);
  EXPECT_EQ(c.at(642, 22), k_ground);
  EXPECT_NE(c.at(646, 22), k_ground);
  EXPECT_EQ(c.at(766, 22), k_ground);
  EXPECT_EQ(last_drawn_column(c, 22), 887);  // the scope's right edge
  // The keyboard from y 529 to 577, with the Continental's dark naturals.
  EXPECT_EQ(c.at(600, 527), k_ground);
  EXPECT_NE(c.at(600, 531), k_ground);
  EXPECT_EQ(c.at(600, 578), k_ground);
  const std::uint32_t natural = c.at(3 + 24 * 14 + 12, 568);
  EXPECT_LT(red(natural), 0x50);
  EXPECT_NE(natural, k_ground);

  // Notes from the host move the scope's trace off its resting line.
  const auto scope_differs = [](const WindowCapture& a, const WindowCapture& b) {
    for (int y = 9; y < 36; ++y)
      for (int x = 784; x < 880; ++x)
        if (a.at(x, y) != b.at(x, y)) return true;
    return false;
  };
  const WindowCapture resting = shot();
  bool trace = false;
  for (int x = 784; x < 880; ++x) trace = trace || is_accent(resting.at(x, 22));
  EXPECT_TRUE(trace);
  const std::vector<HostEvent> on{note_on(0, 60, 0.9), note_on(0, 67, 0.9)};
  frame(on);
  EXPECT_TRUE(frames_until([&] { return scope_differs(resting, shot()); }));
  screenshot("playing");
}

TEST_P(EditorWindow, ClickedKeySoundsInTheHostsRenderAndLightsUntilReleased) {
  ASSERT_TRUE(open(1.0));
  frames(6);
  const int x = static_cast<int>(3 + 894.0 / 36 * 21 + 12);  // C5
  move_pointer(x, 566);
  const double before = frame();
  EXPECT_EQ(before, 0.0);
  button(true);
  double playing = 0.0;
  for (int i = 0; i < 10; ++i) playing = std::max(playing, frame());
  EXPECT_GT(playing, 1e-3);
  EXPECT_TRUE(frames_until([&] { return is_accent(pixel(x, 570)); }));
  screenshot("key_down");
  button(false);
  EXPECT_TRUE(frames_until([&] { return !is_accent(pixel(x, 570)); }));
}

TEST_P(EditorWindow, BrowserSearchesAuditionsAndGoesBack) {
  ASSERT_TRUE(open(1.0));
  frames(6);
  driver_->take_gestures();
  click(250, 22);  // the preset name "Init"
  // The browser stands in the organ page's place: the 16' slider's ivory cap goes.
  ASSERT_TRUE(frames_until([this] { return !is_ivory(pixel(31, 350)); }));
  type("keys");  // into the focused search field
  key(XK_Down);
  EXPECT_TRUE(frames_until([this] { return preset_name() == "Garage"; }));
  screenshot("browser");
  // The audition reached the host as whole gestures, the preset among them.
  const std::vector<HostGesture> gestures = driver_->take_gestures();
  std::map<std::uint32_t, int> open_gestures;
  bool preset_value = false;
  for (const HostGesture& g : gestures) {
    if (g.kind == HostGesture::Kind::begin) ++open_gestures[g.param];
    if (g.kind == HostGesture::Kind::end) --open_gestures[g.param];
    preset_value = preset_value || (g.kind == HostGesture::Kind::value && g.param == preset_);
  }
  EXPECT_TRUE(preset_value);
  for (const auto& [param, count] : open_gestures) EXPECT_EQ(count, 0) << param;
  key(XK_Escape);
  EXPECT_TRUE(frames_until([this] { return preset_name() == "Init"; }));
  EXPECT_TRUE(frames_until([this] { return is_ivory(pixel(31, 350)); }));  // the page is back
}

// Whether the status where the type label sits shows text in TEXT or in ACCENT.
enum class StatusInk { none, text, accent };
StatusInk status_ink(const WindowCapture& c) {
  bool text = false, accent = false;
  for (int y = 14; y < 32; ++y) {
    for (int x = 380; x < 452; ++x) {
      text = text || is_text(c.at(x, y));
      accent = accent || is_accent(c.at(x, y));
    }
  }
  return accent ? StatusInk::accent : text ? StatusInk::text : StatusInk::none;
}

TEST_P(EditorWindow, CopyAndPasteReportInTheStatus) {
  ASSERT_TRUE(open(1.0));
  frames(6);
  click(498, 22);  // Copy preset
  EXPECT_TRUE(frames_until([this] { return status_ink(shot()) == StatusInk::text; }));
  click(527, 22);  // Paste preset
  EXPECT_TRUE(frames_until([this] { return status_ink(shot()) == StatusInk::text; }));
  EXPECT_EQ(preset_name(), "Init");
  {
    const ClipboardOwner other("a shopping list");
    frames(3);
    click(527, 22);
    EXPECT_TRUE(frames_until([this] { return status_ink(shot()) == StatusInk::accent; }));
    screenshot("paste_failed");
  }
}

TEST_P(EditorWindow, HostResizeScalesTheLayoutAndHostScaleDrawsItLarger) {
  struct Case {
    const char* name;
    double scale;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> resize;
    int title_min, title_max;
    int scope_right;
    int keyboard_top;  // first keyboard row
    int title_rows_min, title_rows_max;
  };
  const Case cases[] = {
      {"resized to 1575 x 1015", 1.0, std::pair{1575u, 1015u}, 21, 23, 1553, 964, 10, 14},
      {"host scale 1.75", 1.75, std::nullopt, 21, 25, 1553, 926, 18, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open(c.scale));
    if (c.resize) {
      ASSERT_TRUE(editor_->resize(c.resize->first, c.resize->second));
    }
    ASSERT_TRUE(frames_until([this] { return shot().width == 1575 && pixel(1570, 1000) != 0; }));
    frames(6);
    screenshot(c.scale == 1.0 ? "1575x1015" : "scale_1_75");
    const WindowCapture s = shot();
    ASSERT_EQ(s.height, 1015);
    // Within the header's 44 logical rows: the organ page's texts stand below them.
    const int header_rows = static_cast<int>(44 * c.scale);
    const int title = first_lit_column(s, 0, 10, header_rows - 4);
    EXPECT_GE(title, c.title_min);
    EXPECT_LE(title, c.title_max);
    const int rows = ink_rows(s, 0, 200, 0, header_rows);
    EXPECT_GE(rows, c.title_rows_min);
    EXPECT_LE(rows, c.title_rows_max);
    const int scope_row = c.scale == 1.0 ? 22 : 38;
    EXPECT_EQ(last_drawn_column(s, scope_row), c.scope_right);
    EXPECT_EQ(s.at(800, c.keyboard_top - 2), k_ground);
    EXPECT_NE(s.at(800, c.keyboard_top + 1), k_ground);
    editor_->close();
    frames(2);
  }
}

// The editor opens on the FX page while SYNTH_PAGE names it, and only then.
class FxPageWindow : public EditorWindow {
 protected:
  void SetUp() override {
    setenv("SYNTH_PAGE", "1", 1);
    EditorWindow::SetUp();
  }
  void TearDown() override {
    EditorWindow::TearDown();
    unsetenv("SYNTH_PAGE");
  }
};

// Chain rows at UiScale 1: 30 high, 3 apart, the first centred at y 158; the grip, the on
// switch, the name and the mix knob at these x.
constexpr int k_first_row_y = 158;
constexpr int k_row_pitch = 33;
constexpr int k_grip_x = 22;
constexpr int k_toggle_x = 44;
constexpr int k_name_x0 = 60, k_name_x1 = 150;
constexpr int k_mix_knob_x = 172;
constexpr int k_row_shift_1_75 = 19;

int row_y(int position) {
  return k_first_row_y + k_row_pitch * position;
}

// The name's ink in a row: the pixels brighter than any row background.
std::vector<bool> name_ink(const WindowCapture& c, int position) {
  std::vector<bool> ink;
  for (int y = row_y(position) - 8; y < row_y(position) + 8; ++y)
    for (int x = k_name_x0; x < k_name_x1; ++x) ink.push_back(green(c.at(x, y)) > 0x48);
  return ink;
}

// Pixels that are ink in one and not the other.
int ink_mismatch(const std::vector<bool>& a, const std::vector<bool>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}
int ink_count(const std::vector<bool>& a) {
  return static_cast<int>(std::count(a.begin(), a.end(), true));
}

// How many pixels of the plot area left of the pad are near `colour`.
int pixels_like(const WindowCapture& c, std::uint32_t colour) {
  int n = 0;
  for (int y = 90; y < 440; y += 2)
    for (int x = 262; x < 630; x += 2) {
      const std::uint32_t p = c.at(x, y);
      n += std::abs(red(p) - red(colour)) < 0x28 && std::abs(green(p) - green(colour)) < 0x28 &&
                   std::abs(blue(p) - blue(colour)) < 0x28
               ? 1
               : 0;
    }
  return n;
}

TEST_P(FxPageWindow, OpensOnTheRackWithOnlyTheReverbLitAndItsPanelShown) {
  ASSERT_TRUE(open(1.0));
  ASSERT_TRUE(frames_until([this] { return shot().width == 900 && pixel(895, 100) != 0; }));
  frames(6);
  const WindowCapture c = shot();
  for (int position = 0; position < 8; ++position) {
    SCOPED_TRACE(position);
    const bool reverb = position == 7;  // the last of the default order
    EXPECT_EQ(is_accent(c.at(k_toggle_x, row_y(position))), reverb);
    // The raised row of the shown effect is lighter than the plain rows.
    EXPECT_EQ(green(c.at(140, row_y(position))) > 0x1C, reverb);
  }
  // The echo graph: both channels' envelopes in the accent and in cyan.
  EXPECT_GT(pixels_like(c, 0xFF8A3D), 500);
  EXPECT_GT(pixels_like(c, 0x22C9DC), 500);
}

TEST_P(FxPageWindow, DraggingAGripReordersTheChainThroughTheSlotParameters) {
  ASSERT_TRUE(open(1.0));
  ASSERT_TRUE(frames_until([this] { return shot().width == 900 && pixel(895, 100) != 0; }));
  frames(4);
  const std::vector<bool> distortion = name_ink(shot(), 1);
  const std::vector<bool> delay = name_ink(shot(), 5);
  ASSERT_GT(ink_mismatch(distortion, delay), ink_count(distortion) / 2);

  move_pointer(k_grip_x, row_y(1));
  button(true);
  for (int y = row_y(1); y <= row_y(5); y += 11) move_pointer(k_grip_x + 40, y);
  button(false);
  frames(4);

  const int expected[8] = {1, 7, 3, 4, 5, 2, 8, 6};
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    const std::optional<ParamInfo> info =
        driver_->param_named("FX Slot " + std::to_string(slot + 1));
    ASSERT_TRUE(info);
    EXPECT_EQ(driver_->text(info->id, driver_->value(info->id)), std::to_string(expected[slot]));
  }
  move_pointer(600, 560);
  const WindowCapture after = shot();
  // The names moved with their rows (their edges blend into the raised row differently, so
  // the match is by nearness).
  EXPECT_LT(3 * ink_mismatch(name_ink(after, 5), distortion),
            ink_mismatch(name_ink(after, 5), delay));
  EXPECT_LT(3 * ink_mismatch(name_ink(after, 4), delay),
            ink_mismatch(name_ink(after, 4), distortion));
}

TEST_P(FxPageWindow, TheRowToggleSwitchesItsUnitAndEnablesItsMixKnob) {
  ASSERT_TRUE(open(1.0));
  ASSERT_TRUE(frames_until([this] { return shot().width == 900 && pixel(895, 100) != 0; }));
  frames(4);
  const std::uint32_t on_id = driver_->param_named("Filter On")->id;
  const std::uint32_t mix_id = driver_->param_named("Filter Mix")->id;
  ASSERT_EQ(driver_->value(on_id), 0.0);
  const double mix = driver_->value(mix_id);

  // While off, the knob takes no drag.
  move_pointer(k_mix_knob_x, row_y(0));
  button(true);
  for (int i = 1; i <= 5; ++i) move_pointer(k_mix_knob_x, row_y(0) - 8 * i);
  button(false);
  EXPECT_EQ(driver_->value(mix_id), mix);

  click(k_toggle_x, row_y(0));
  EXPECT_TRUE(frames_until([&] { return driver_->value(on_id) == 1.0; }));
  move_pointer(k_mix_knob_x, row_y(0));
  button(true);
  for (int i = 1; i <= 5; ++i) move_pointer(k_mix_knob_x, row_y(0) - 8 * i);
  button(false);
  EXPECT_GT(driver_->value(mix_id), mix);
}

// Screenshots of the FX page with each effect's panel, at UiScale 1 (900 x 580) and 1.75
// (1575 x 1015), left for people to look at.
TEST_P(FxPageWindow, ShowsEveryPanelAtBothScales) {
  struct Case {
    const char* name;
    std::optional<std::pair<unsigned, unsigned>> resize;
  };
  const Case cases[] = {
      {"900x580", std::nullopt},
      {"1575x1015", std::pair{1575u, 1015u}},
  };
  const char* names[8] = {"filter",  "distortion", "eq",     "chorus",
                          "flanger", "delay",      "rotary", "reverb"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open(1.0));
    if (c.resize) {
      ASSERT_TRUE(editor_->resize(c.resize->first, c.resize->second));
    }
    const int width = c.resize ? 1575 : 900;
    ASSERT_TRUE(frames_until([&] { return shot().width == width && pixel(width - 5, 100) != 0; }));
    frames(4);
    for (int position = 0; position < 8; ++position) {
      // A press on the row's name selects it; at the larger scale the panel's header and
      // padding above the rows have grown.
      const int y = row_y(position) + (c.resize ? k_row_shift_1_75 : 0);
      click(120, y);
      frames(3);
      screenshot(std::string("fx_") + names[position] + "_" + c.name);
    }
    editor_->close();
    frames(2);
  }
}

// The Filter's panel on the FX page, its rack row selected: the plot inside the graph well and
// the modulation panel above the panel, in window pixels at UiScale 1 and 1.75.
struct FilterPage {
  const char* name;
  int width, height;
  int row_shift;       // of the rack's rows
  int x0, y0, x1, y1;  // the plot
  int mod_y0, mod_y1;  // the modulation panel's rows
};
constexpr FilterPage k_filter_pages[] = {
    {"900x580", 900, 580, 0, 262, 152, 644, 417, 44, 110},
    {"1575x1015", 1575, 1015, k_row_shift_1_75, 268, 171, 1289, 837, 44, 122},
};

// The centre of the filled dots of accent within columns x0..x1: every pixel that is the
// middle of a solid 5 x 5 square of accent (a dot of radius 5 holds such squares; the curve
// and the knob arcs are thinner), averaged. None when there is no such square.
std::optional<std::pair<int, int>> accent_dot(const WindowCapture& c, int x0, int x1) {
  long sx = 0, sy = 0, n = 0;
  for (int y = 2; y + 2 < c.height; ++y) {
    for (int x = std::max(x0, 2); x < x1 && x + 2 < c.width; ++x) {
      bool solid = true;
      for (int dy = -2; dy <= 2 && solid; ++dy)
        for (int dx = -2; dx <= 2 && solid; ++dx) solid = is_accent(c.at(x + dx, y + dy));
      if (!solid) continue;
      sx += x;
      sy += y;
      ++n;
    }
  }
  if (n == 0) return std::nullopt;
  return std::pair{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

std::vector<std::uint32_t> rows_of(const WindowCapture& c, int y0, int y1) {
  std::vector<std::uint32_t> out;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < c.width; ++x) out.push_back(c.at(x, y));
  return out;
}

// The handle at the cutoff sits where the response's level lies, kept inside the plot: on
// its top edge for a resonant peak, on its bottom edge for the notch's floor. A press where
// it is drawn grabs it and a drag moves the filter; nothing of it reaches the modulation panel.
TEST_P(FxPageWindow, TheFilterHandleStaysInItsGraphAndDragsTheFilter) {
  struct Setting {
    const char* mode;
    double resonance;
  };
  const Setting settings[] = {{"Lowpass", 0.0}, {"Lowpass", 0.5}, {"Lowpass", 1.0}, {"Notch", 0.5}};
  const std::uint32_t cutoff = driver_->param_named("Filter Cutoff")->id;
  const std::uint32_t resonance = driver_->param_named("Filter Resonance")->id;
  const std::uint32_t mode = driver_->param_named("Filter Mode")->id;
  const double start_cutoff = driver_->value(cutoff);
  for (const FilterPage& page : k_filter_pages) {
    SCOPED_TRACE(page.name);
    ASSERT_TRUE(open_sized(page.width, page.height));
    ASSERT_TRUE(frames_until(
        [&] { return shot().width == page.width && pixel(page.width - 5, 100) != 0; }));
    click(120, row_y(0) + page.row_shift);  // the Filter's row
    frames(4);
    std::optional<std::vector<std::uint32_t>> modulation;
    for (const Setting& setting : settings) {
      SCOPED_TRACE(std::string(setting.mode) + " " + std::to_string(setting.resonance));
      const std::optional<double> mode_value = driver_->parse(mode, setting.mode);
      ASSERT_TRUE(mode_value);
      const HostEvent events[] = {param_value(0, mode, *mode_value),
                                  param_value(0, resonance, setting.resonance),
                                  param_value(0, cutoff, start_cutoff)};
      frame(events);
      move_pointer(page.width / 2, page.height - 60);  // off the graph: no hover ring
      frames(4);
      screenshot(std::string("filter_") + setting.mode + "_" +
                 std::to_string(static_cast<int>(setting.resonance * 10)) + "_" + page.name);
      const WindowCapture before = shot();
      // Searched across the graph's columns, from the window's top to its bottom.
      const std::optional<std::pair<int, int>> dot = accent_dot(before, page.x0 - 12, page.x1 + 12);
      ASSERT_TRUE(dot);
      const auto [hx, hy] = *dot;
      EXPECT_GE(hx, page.x0);
      EXPECT_LE(hx, page.x1);
      EXPECT_GE(hy, page.y0 - 1);
      EXPECT_LE(hy, page.y1 + 1);
      if (!modulation) modulation = rows_of(before, page.mod_y0, page.mod_y1);
      EXPECT_TRUE(rows_of(before, page.mod_y0, page.mod_y1) == *modulation);

      driver_->take_gestures();
      move_pointer(hx, hy);
      button(true);
      std::map<std::uint32_t, int> begun;
      EXPECT_TRUE(frames_until([&] {
        for (const HostGesture& g : driver_->take_gestures())
          if (g.kind == HostGesture::Kind::begin) ++begun[g.param];
        return begun.count(cutoff) != 0 && begun.count(resonance) != 0;
      }));
      for (int dx = 10; dx <= 80; dx += 10) move_pointer(hx + dx, hy);
      button(false);
      EXPECT_TRUE(frames_until([&] { return driver_->value(cutoff) > start_cutoff; }));
      EXPECT_NEAR(driver_->value(resonance), setting.resonance, 1e-6);
      move_pointer(page.width / 2, page.height - 60);
      frames(4);
      EXPECT_TRUE(rows_of(shot(), page.mod_y0, page.mod_y1) == *modulation);
    }
    editor_->close();
    frames(2);
  }
}

TEST_P(EditorWindow, OrganPageDrawsBothModelsAndItsControlsReachTheHost) {
  const std::uint32_t tilde = driver_->param_named("Slider ~")->id;
  const std::uint32_t model = driver_->param_named("Model")->id;
  ASSERT_TRUE(open(1.0));
  ASSERT_TRUE(frames_until([this] { return pixel(450, 300) != k_ground; }));
  frames(4);
  screenshot("organ_continental_900x580");
  WindowCapture c = shot();
  // Init: 16' 4' IV ~ down, 8' and M up; the caps at their levels (bottom 350, top 160).
  const std::pair<int, int> ivory_caps[] = {{31, 350}, {79, 160}, {127, 350}, {175, 350}};
  for (const auto& [x, y] : ivory_caps) EXPECT_TRUE(is_ivory(c.at(x, y))) << x;
  EXPECT_TRUE(is_cap_red(c.at(450, 350)));
  EXPECT_TRUE(is_cap_red(c.at(498, 160)));
  // The Tone panel is 260 wide at the right; the bottom row 112 high under the sliders.
  EXPECT_EQ(c.at(635, 200), k_ground);
  EXPECT_NE(c.at(638, 200), k_ground);
  EXPECT_EQ(c.at(100, 386), k_ground);
  EXPECT_NE(c.at(100, 390), k_ground);

  // A drag up the ~ slider: a whole gesture on it, and the "~ flute" curve rises.
  driver_->take_gestures();
  const WindowCapture before = shot();
  move_pointer(450, 350);
  button(true);
  for (int y = 340; y >= 260; y -= 20) move_pointer(450, y);
  button(false);
  frames(4);
  std::vector<HostGesture> gestures;
  for (const HostGesture& g : driver_->take_gestures())
    if (g.param == tilde) gestures.push_back(g);
  ASSERT_GE(gestures.size(), 3u);
  EXPECT_EQ(gestures.front().kind, HostGesture::Kind::begin);
  EXPECT_EQ(gestures.back().kind, HostGesture::Kind::end);
  for (std::size_t i = 1; i + 1 < gestures.size(); ++i)
    EXPECT_EQ(gestures[i].kind, HostGesture::Kind::value);
  EXPECT_GT(driver_->value(tilde), 0.0);
  EXPECT_TRUE(frames_until([&] { return differs(before, shot(), 650, 80, 885, 420); }));

  // "Compact" swaps the layout to the Voices with their green booster tabs.
  click(590, 58);
  EXPECT_TRUE(frames_until([&] { return driver_->value(model) == 1.0; }));
  EXPECT_TRUE(frames_until([&] { return is_green(pixel(37, 310)); }));
  frames(4);
  screenshot("organ_compact_900x580");
  c = shot();
  // The bass zone's band on the rail ends where the keyboard's C3 begins (x 176.8).
  int band_end = -1;
  for (int x = 0; x < 400; ++x)
    if (red(c.at(x, 524)) > 120) band_end = x;
  EXPECT_GE(band_end, 175);
  EXPECT_LE(band_end, 177);
  // The keyboard's light naturals below: the darkest column near there is the B2 | C3 edge.
  int edge = 168;
  for (int x = 168; x < 186; ++x)
    if (red(c.at(x, 572)) < red(c.at(edge, 572))) edge = x;
  EXPECT_LE(std::abs(edge - band_end), 1);
  editor_->close();
  frames(2);

  // The same page at UiScale 1.75, both models: the Tone panel 272 wide, its 260 and the
  // growth of its body's padding.
  ASSERT_TRUE(open(1.0));
  ASSERT_TRUE(editor_->resize(1575, 1015));
  ASSERT_TRUE(frames_until([this] { return shot().width == 1575 && pixel(1570, 1000) != 0; }));
  frames(6);
  screenshot("organ_compact_1575x1015");
  c = shot();
  EXPECT_EQ(c.at(1298, 300), k_ground);
  EXPECT_NE(c.at(1301, 300), k_ground);
  click(1190, 58);  // "Continental"
  EXPECT_TRUE(frames_until([&] { return driver_->value(model) == 0.0; }));
  frames(4);
  screenshot("organ_continental_1575x1015");
}

// Spots of the FX page's modulation slot rows at 900 x 580: row centres, the bypass swatch,
// the source list's colour strip, the lists' labels, the amount bar, text and buttons.
constexpr int k_slot_rows[] = {65, 93};
constexpr int k_swatch_x = 131;
constexpr int k_strip_x = 146;
constexpr int k_source_label_x0 = 152, k_source_label_x1 = 212;
constexpr int k_target_label_x0 = 240, k_target_label_x1 = 340;
constexpr int k_bar_x0 = 392, k_bar_x1 = 780;
constexpr int k_amount_x0 = 786, k_amount_x1 = 844;
constexpr int k_polarity_x = 854;
constexpr int k_remove_x = 876;

bool near_rgb(std::uint32_t p, std::uint32_t rgb, int tolerance = 0x14) {
  return std::abs(red(p) - red(rgb)) <= tolerance && std::abs(green(p) - green(rgb)) <= tolerance &&
         std::abs(blue(p) - blue(rgb)) <= tolerance;
}
// Pixels of text ink (light grey to white) in a box.
int text_ink(const WindowCapture& c, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += is_text(c.at(x, y)) ? 1 : 0;
  return n;
}
int pixels_near(const WindowCapture& c, int x0, int x1, int y0, int y1, std::uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += near_rgb(c.at(x, y), rgb) ? 1 : 0;
  return n;
}
constexpr std::uint32_t k_pedal_latch = 0x3FA886;
constexpr std::uint32_t k_mod_wheel = 0xE6C44A;
constexpr std::uint32_t k_hint = 0x5A6068;

TEST_P(EditorWindow, FxPageShowsTheDefaultModulationSlots) {
  ASSERT_TRUE(open(1.0));
  frames(6);
  click(735, 22);  // the "FX" tab
  ASSERT_TRUE(
      frames_until([this] { return near_rgb(pixel(k_strip_x, k_slot_rows[0]), k_pedal_latch); }));
  frames(3);
  screenshot("fx_page");
  const WindowCapture c = shot();
  const std::uint32_t colors[] = {k_pedal_latch, k_mod_wheel};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row + 1);
    const int y = k_slot_rows[row];
    EXPECT_GT(pixels_near(c, k_swatch_x - 3, k_swatch_x + 4, y - 3, y + 4, colors[row]), 6);
    EXPECT_TRUE(near_rgb(c.at(k_strip_x, y), colors[row]));
    EXPECT_GT(text_ink(c, k_source_label_x0, k_source_label_x1, y - 8, y + 8), 20);
    EXPECT_GT(text_ink(c, k_target_label_x0, k_target_label_x1, y - 8, y + 8), 10);
    EXPECT_GT(pixels_near(c, k_bar_x0, k_bar_x1, y - 3, y + 4, colors[row]), 100);
    EXPECT_GT(text_ink(c, k_amount_x0, k_amount_x1, y - 8, y + 8), 20);
  }
  // The polarity sign of a one-way source is the plain "+": narrower than the "±" it
  // turns into (below).
  EXPECT_GT(text_ink(c, k_polarity_x - 5, k_polarity_x + 6, k_slot_rows[0] - 8, k_slot_rows[0] + 8),
            3);
}

TEST_P(EditorWindow, SlotRowButtonsReachTheHostAsWholeGestures) {
  ASSERT_TRUE(open(1.0));
  frames(6);
  click(735, 22);
  ASSERT_TRUE(
      frames_until([this] { return near_rgb(pixel(k_strip_x, k_slot_rows[0]), k_pedal_latch); }));
  const std::uint32_t bypass = driver_->param_named("Mod 1 Bypass")->id;
  const std::uint32_t flip = driver_->param_named("Mod 1 Flip")->id;
  const std::uint32_t destination = driver_->param_named("Mod 1 Dst")->id;
  const int y = k_slot_rows[0];
  driver_->take_gestures();

  // The swatch bypasses the slot: the row turns grey and its bar is disabled.
  click(k_swatch_x, y);
  EXPECT_TRUE(frames_until([&] { return driver_->value(bypass) == 1.0; }));
  EXPECT_TRUE(frames_until([&] { return near_rgb(pixel(k_strip_x, y), k_hint); }));
  move_pointer(450, 300);
  const WindowCapture bypassed = shot();
  screenshot("slot_bypassed");
  EXPECT_EQ(pixels_near(bypassed, k_bar_x0, k_bar_x1, y - 3, y + 4, k_pedal_latch), 0);
  EXPECT_EQ(text_ink(bypassed, k_amount_x0, k_amount_x1, y - 8, y + 8), 0);

  // The polarity button flips the source: "+" becomes the wider "±".
  const int plain = text_ink(bypassed, k_polarity_x - 5, k_polarity_x + 6, y - 8, y + 8);
  click(k_polarity_x, y);
  EXPECT_TRUE(frames_until([&] { return driver_->value(flip) == 1.0; }));
  move_pointer(450, 300);
  EXPECT_TRUE(frames_until(
      [&] { return text_ink(shot(), k_polarity_x - 5, k_polarity_x + 6, y - 8, y + 8) > plain; }));

  // The remove button turns the route off.
  click(k_remove_x, y);
  EXPECT_TRUE(frames_until([&] { return driver_->value(destination) == 0.0; }));

  // The host hears of a gesture at the plug-in's next block: collect until all three came.
  std::map<std::uint32_t, int> open_gestures;
  EXPECT_TRUE(frames_until([&] {
    for (const HostGesture& g : driver_->take_gestures()) {
      if (g.kind == HostGesture::Kind::begin) ++open_gestures[g.param];
      if (g.kind == HostGesture::Kind::end) --open_gestures[g.param];
    }
    const auto ended = open_gestures.find(destination);
    return ended != open_gestures.end() && ended->second == 0;
  }));
  EXPECT_EQ(open_gestures.size(), 3u);
  for (const auto& [param, count] : open_gestures) EXPECT_EQ(count, 0) << param;
}

TEST_P(EditorWindow, AFailedPasteShowsItsNoticeInPlaceOfTheSlotRowsUntilItExpires) {
  ASSERT_TRUE(open(1.0));
  frames(6);
  click(735, 22);
  ASSERT_TRUE(
      frames_until([this] { return near_rgb(pixel(k_strip_x, k_slot_rows[0]), k_pedal_latch); }));
  const auto notice_shown = [this] {
    const WindowCapture c = shot();
    int accent = 0;
    for (int y = k_slot_rows[0] - 10; y < k_slot_rows[1] + 10; ++y)
      for (int x = 130; x < 400; ++x) accent += is_accent(c.at(x, y)) ? 1 : 0;
    return accent > 40 && !near_rgb(c.at(k_strip_x, k_slot_rows[0]), k_pedal_latch);
  };
  {
    const ClipboardOwner other("a shopping list");
    frames(3);
    click(527, 22);  // Paste preset
    EXPECT_TRUE(frames_until(notice_shown));
    screenshot("fx_paste_failed");
  }
  // The host keeps processing: the ticks rebuild the view once the notice has run out.
  bool rows_back = false;
  for (int i = 0; i < 5 && !rows_back; ++i)
    rows_back =
        frames_until([this] { return near_rgb(pixel(k_strip_x, k_slot_rows[0]), k_pedal_latch); });
  EXPECT_TRUE(rows_back);
  EXPECT_FALSE(notice_shown());
}

TEST_P(EditorWindow, FxPageAtUiScaleOneAndThreeQuarters) {
  ASSERT_TRUE(open(1.75));
  ASSERT_TRUE(frames_until([this] { return shot().width == 1575; }));
  frames(6);
  click(1286, 38);  // the "FX" tab at 1.75
  // The slot rows scale their gaps but not their heights: slot 1's strip stays in the
  // source colour at the row's centre.
  const auto strip = [this] {
    const WindowCapture c = shot();
    int n = 0;
    for (int y = 80; y < 200; ++y)
      for (int x = 200; x < 300; ++x) n += near_rgb(c.at(x, y), k_pedal_latch) ? 1 : 0;
    return n;
  };
  EXPECT_TRUE(frames_until([&] { return strip() > 40; }));
  screenshot("fx_page_1_75");
}

// The window's layout at a UiScale, from the sizes the editor is built with: the gaps and
// paddings that follow the scale grow, while the header (44), the zone row (24), the
// keyboard (48), the panels' title bars (21 and a 1-pixel rule), the controls and the rack's
// rows keep their size. Logical pixels; ends are one past the last column or row.
struct WindowGeometry {
  int width = 900, height = 580;
  float scale = 1.0f;

  int scaled(float x) const { return static_cast<int>(std::lround(x * scale)); }
  // Between the header and the zone row, in the root column (padding 3, spacing 3).
  int body_top() const { return 44 + 3; }
  int body_bottom() const { return height - 3 - 48 - 3 - 24 - 3; }
  int body_right() const { return width - 3; }
  // A panel of controls of fixed size that is `base` wide at scale 1 grows by as much as
  // its body's padding (8 on both sides) and the `gaps` between its controls grow.
  int fixed_panel(int base, float gap = 0.0f, int gaps = 0) const {
    return base + 2 * (scaled(8) - 8) + gaps * (scaled(gap) - static_cast<int>(gap));
  }
};

const WindowGeometry k_geometries[] = {{900, 580, 1.0f}, {1575, 1015, 1.75f}};

constexpr std::uint32_t k_title_bar = 0x111316;
constexpr std::uint32_t k_title_rule = 0x0A0B0C;

// A titled panel over columns left..right from row `top`: the ground around it, and its
// title bar 21 rows high with the rule under it, read at column `bar_x` (clear of texts).
void expect_panel(const WindowCapture& c, const char* name, int left, int right, int top,
                  int bar_x) {
  SCOPED_TRACE(name);
  const int y = top + 10;
  EXPECT_EQ(c.at(left - 1, y), k_ground) << left;
  EXPECT_EQ(c.at(left, y), k_title_bar) << left;
  EXPECT_EQ(c.at(right - 1, y), k_title_bar) << right;
  EXPECT_EQ(c.at(right, y), k_ground) << right;
  EXPECT_EQ(c.at(bar_x, top - 1), k_ground);
  int bar = 0;
  while (c.at(bar_x, top + bar) == k_title_bar) ++bar;
  EXPECT_EQ(bar, 21);
  EXPECT_EQ(c.at(bar_x, top + 21), k_title_rule);
}

// A knob whose face is centred on (cx, cy): its track ring (radius 15, 3 wide) spans 33
// columns of the centre row at every scale; the span's ends are the ring's bright pixels.
void expect_knob(const WindowCapture& c, const char* name, double cx, int cy) {
  SCOPED_TRACE(name);
  const int x0 = static_cast<int>(cx) - 24;
  int first = -1, last = -1;
  for (int x = x0; x < x0 + 48; ++x) {
    if (green(c.at(x, cy)) < 0x21) continue;
    if (first < 0) first = x;
    last = x;
  }
  ASSERT_GE(first, 0) << "no knob at " << cx << ", " << cy;
  EXPECT_NEAR(last + 1 - first, 33, 2);
  EXPECT_NEAR((first + last + 1) / 2.0, cx, 1.5);
}

// The golden screenshots of the organ page with the default sound at UiScale 1 and 1.75,
// checked where the layout puts its panels and knobs. No stored image is compared with
// them: text and anti-aliased edges come out differently from one Cairo and FreeType
// version to the next, the geometry does not.
TEST_P(EditorWindow, OrganPageKeepsItsBarsAndControlsAndGrowsOnlyItsGaps) {
  for (const WindowGeometry& g : k_geometries) {
    SCOPED_TRACE(g.width);
    const int s6 = g.scaled(6), s8 = g.scaled(8), s10 = g.scaled(10);
    const int tone_left = g.body_right() - g.fixed_panel(260);
    const int bottom_top = g.body_bottom() - 112;
    const int vibrato_right = 3 + g.fixed_panel(184, 10, 2);
    const int output_left = tone_left - 3 - g.fixed_panel(176, 6, 2);
    ASSERT_TRUE(open_sized(g.width, g.height));
    ASSERT_TRUE(frames_until([&] {
      const WindowCapture c = shot();
      return c.width == g.width && c.at(tone_left, g.body_top() + 10) == k_title_bar &&
             c.at(output_left, bottom_top + 10) == k_title_bar;
    }));
    screenshot("golden_organ_" + std::to_string(g.width) + "x" + std::to_string(g.height));
    const WindowCapture c = shot();
    expect_panel(c, "Sliders", 3, tone_left - 3, g.body_top(), 300);
    expect_panel(c, "Tone", tone_left, g.body_right(), g.body_top(), tone_left + 100);
    expect_panel(c, "Vibrato", 3, vibrato_right, bottom_top, 120);
    expect_panel(c, "Octave", vibrato_right + 3, output_left - 3, bottom_top, vibrato_right + 100);
    expect_panel(c, "Output", output_left, tone_left - 3, bottom_top, output_left + 100);

    // The bottom row's knobs sit at the top of their panels' bodies, after the On tab (52
    // wide) in the Vibrato; each knob 48 wide with its label.
    const int knob_y = bottom_top + 22 + s8 + 18;
    const char* vibrato[] = {"Speed", "Depth"};
    for (int i = 0; i < 2; ++i)
      expect_knob(c, vibrato[i], 3 + s8 + 52 + s10 + 24 + i * (48 + s10), knob_y);
    const char* output[] = {"Tuning", "Click", "Gain"};
    for (int i = 0; i < 3; ++i)
      expect_knob(c, output[i], output_left + s8 + 24 + i * (48 + s6), knob_y);
    // The Tone panel's five knobs at the foot of its body, spread by equal spaces over its
    // 244 inner columns.
    const char* tone[] = {"Flute", "Reed", "Edge", "Width", "Low cut"};
    for (int i = 0; i < 5; ++i)
      expect_knob(c, tone[i], tone_left + s8 + 24 + i * 49, g.body_bottom() - s8 - 54 + 18);

    // The Compact's three tabs (52 wide, their bodies 40) whole in the same Vibrato panel;
    // the Octave panel beside it keeps its place.
    const std::uint32_t model = driver_->param_named("Model")->id;
    click(tone_left - 3 - 10 - 2 - 20, g.body_top() + 10);  // "Compact"
    ASSERT_TRUE(frames_until([&] { return driver_->value(model) == 1.0; }));
    const int tab_row = bottom_top + 22 + s8 + 20;  // the upper half of the tabs' bodies
    const int heavy_x = 3 + s8 + 26 + 2 * (52 + s6);
    ASSERT_TRUE(frames_until([&] { return red(pixel(heavy_x, tab_row)) > 0x50; }));
    screenshot("golden_organ_compact_" + std::to_string(g.width) + "x" + std::to_string(g.height));
    const WindowCapture compact = shot();
    expect_panel(compact, "Compact Vibrato", 3, vibrato_right, bottom_top, 120);
    expect_panel(compact, "Compact Octave", vibrato_right + 3, output_left - 3, bottom_top,
                 vibrato_right + 100);
    const char* tabs[] = {"On", "Fast", "Heavy"};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(tabs[i]);
      const int cx = 3 + s8 + 26 + i * (52 + s6);
      int first = -1, last = -1;
      for (int x = cx - 26; x < cx + 26; ++x) {
        if (red(compact.at(x, tab_row)) < 0x50) continue;
        if (first < 0) first = x;
        last = x;
      }
      EXPECT_EQ(first, cx - 20);
      EXPECT_EQ(last, cx + 19);
    }
    // The hint at the foot of the Tone panel (text size 11) ends clear of the panel's
    // padding, where it would be cut off.
    const int inner_right = g.body_right() - s8;
    int hint_ink = 0, hint_end = -1;
    for (int y = g.body_bottom() - s8 - 30; y < g.body_bottom() - s8; ++y)
      for (int x = tone_left + s8; x < g.body_right(); ++x)
        if (red(compact.at(x, y)) > 0x50) {
          ++hint_ink;
          hint_end = std::max(hint_end, x);
        }
    EXPECT_GT(hint_ink, 200);
    EXPECT_LT(hint_end, inner_right - 2);
    click(tone_left - 3 - 10 - 2 - 80, g.body_top() + 10);  // back to "Continental"
    ASSERT_TRUE(frames_until([&] { return driver_->value(model) == 0.0; }));
    editor_->close();
    ASSERT_TRUE(frames_until([this] { return host_window_->child() == 0; }));
  }
}

// The golden screenshots of the FX page with the default sound at UiScale 1 and 1.75: the
// modulation panel, the 240-wide "Chain" panel with its eight 30-high rows and the Reverb's
// panel with its knobs spread over the width.
TEST_P(FxPageWindow, KeepsItsBarsRowsAndControlsAndGrowsOnlyItsGaps) {
  for (const WindowGeometry& g : k_geometries) {
    SCOPED_TRACE(g.width);
    const int s4 = g.scaled(4), s6 = g.scaled(6), s8 = g.scaled(8);
    // The modulation panel: two rows of 24 in each column, padding s6 above and below.
    const int rack_top = g.body_top() + 2 * s6 + 24 + s4 + 24 + 3;
    const int chain_right = 3 + 240;
    ASSERT_TRUE(open_sized(g.width, g.height));
    ASSERT_TRUE(frames_until([&] {
      const WindowCapture c = shot();
      return c.width == g.width && c.at(chain_right + 3, rack_top + 10) == k_title_bar;
    }));
    screenshot("golden_fx_" + std::to_string(g.width) + "x" + std::to_string(g.height));
    const WindowCapture c = shot();
    EXPECT_NE(c.at(g.width / 2, rack_top - 4), k_ground);  // the modulation panel's foot
    EXPECT_EQ(c.at(g.width / 2, rack_top - 3), k_ground);
    expect_panel(c, "Chain", 3, chain_right, rack_top, 120);
    expect_panel(c, "Reverb", chain_right + 3, g.body_right(), rack_top, chain_right + 150);

    // The rows, 3 apart, at a column between the mix knob and the value text (36 wide at
    // the row's right end, inside its padding of 8): a plain row darkens the panel, the
    // shown Reverb's raised one (the last) lightens it.
    const int x = chain_right - s8 - 8 - 36 - 3;
    const int first_row = rack_top + 22 + s8;
    for (int position = 0; position < 8; ++position) {
      SCOPED_TRACE(position);
      const int top = first_row + 33 * position;
      const int around = green(c.at(x, top - 2));
      const bool raised = position == 7;
      const auto in_row = [&](int y) {
        const int d = green(c.at(x, y)) - around;
        return raised ? d >= 3 : d <= -3;
      };
      EXPECT_FALSE(in_row(top - 1));
      int rows = 0;
      while (rows < 40 && in_row(top + rows)) ++rows;
      EXPECT_EQ(rows, 30);
    }

    // The controls row at the foot of the Reverb's body: the type selector (104 wide) and
    // four knobs (48), the gaps at the ends half those between the controls.
    const int inner_left = chain_right + 3 + s8;
    const int inner_width = g.body_right() - s8 - inner_left;
    const int widths[] = {104, 48, 48, 48, 48};
    const double unit = (inner_width - 104 - 4 * 48) / 10.0;
    double left = inner_left + unit;
    const char* knobs[] = {"Size", "Damping", "Width", "Pre-delay"};
    for (int i = 1; i < 5; ++i) {
      left += widths[i - 1] + 2 * unit;
      expect_knob(c, knobs[i - 1], left + 24, g.body_bottom() - s8 - 54 + 18);
    }
    editor_->close();
    ASSERT_TRUE(frames_until([this] { return host_window_->child() == 0; }));
  }
}

// Slot 2's target list opened in the window, its route set to "EQ Mid Gain", the 24th of its
// 25 rows: at 900 x 580 (drawn at host scale 1 and 1.75) the rows do not fit below the list,
// which is 22 high and centred on row 93; at 1575 x 1015 they do.
struct TargetMenuCase {
  const char* name;
  double host_scale;
  int width, height;  // of the window in pixels
  double pixels;      // window pixels per pixel of the menu's layout
  int list_x, list_y;
  bool scrolls;
};
constexpr TargetMenuCase k_target_menus[] = {
    {"900x580", 1.0, 900, 580, 1.0, 310, 93, true},
    {"host_scale_1_75", 1.75, 1575, 1015, 1.75, 542, 163, true},
    {"1575x1015", 1.0, 1575, 1015, 1.0, 344, 101, false},
};
constexpr std::uint32_t k_menu_frame = 0x24282D;  // also the highlighted row
constexpr std::uint32_t k_menu_body = 0x15171A;
constexpr std::uint32_t k_scroller = 0x7E848C;

// The menu's columns on a row through it: its frame's left and right.
std::pair<int, int> menu_columns(const WindowCapture& c, int x, int y) {
  int left = x, right = x;
  while (left > 0 && !near_rgb(c.at(left, y), k_menu_frame, 2)) --left;
  while (right < c.width - 1 && !near_rgb(c.at(right, y), k_menu_frame, 2)) ++right;
  return {left, right};
}
// The rows of column x that are the highlighted row's fill.
std::vector<int> highlighted_rows(const WindowCapture& c, int x, int y0) {
  std::vector<int> rows;
  for (int y = y0; y < c.height; ++y)
    if (near_rgb(c.at(x, y), k_menu_frame, 2)) rows.push_back(y);
  return rows;
}
// The scroller's top row in the strip right of x0, or -1 without one.
int scroller_top(const WindowCapture& c, int x0, int x1, int y0) {
  for (int y = y0; y < c.height; ++y)
    for (int x = x0; x < x1; ++x)
      if (near_rgb(c.at(x, y), k_scroller, 6)) return y;
  return -1;
}

TEST_P(FxPageWindow, TheTargetMenuStaysInTheWindowShowsItsSelectionAndScrolls) {
  const std::uint32_t destination = driver_->param_named("Mod 2 Dst")->id;
  const std::optional<double> mid_gain = driver_->parse(destination, "fx_eq_mid_gain");
  const std::optional<double> mid_freq = driver_->parse(destination, "fx_eq_mid_freq");
  ASSERT_TRUE(mid_gain && mid_freq);
  for (const TargetMenuCase& m : k_target_menus) {
    SCOPED_TRACE(m.name);
    const double s = m.pixels;
    ASSERT_TRUE(open(m.host_scale));
    if (m.host_scale == 1.0 && m.width != 900) {
      ASSERT_TRUE(editor_->resize(static_cast<std::uint32_t>(m.width),
                                  static_cast<std::uint32_t>(m.height)));
    }
    ASSERT_TRUE(
        frames_until([&] { return shot().width == m.width && pixel(m.width - 5, 100) != 0; }));
    const HostEvent route[] = {param_value(0, destination, *mid_gain)};
    frame(route);
    frames(4);
    click(m.list_x, m.list_y);
    frames(4);
    screenshot(std::string("target_menu_") + m.name);
    const WindowCapture c = shot();
    const int list_bottom = m.list_y + static_cast<int>(11 * s);
    const auto [left, right] = menu_columns(c, m.list_x, list_bottom + static_cast<int>(120 * s));
    EXPECT_NEAR(right - left, 150 * s, 2 * s);

    // The menu ends inside the window: its lower frame's middle, then what lies below it.
    const int middle = (left + right) / 2;
    int bottom = list_bottom;
    for (int y = list_bottom; y < c.height; ++y)
      if (near_rgb(c.at(middle, y), k_menu_frame, 2)) bottom = y;
    EXPECT_LT(bottom, c.height - 1);
    if (m.scrolls) {
      EXPECT_GT(bottom, c.height - 30 * s);  // and uses the room there is
    }

    // The selected row is shown highlighted, whole, and names the selection.
    const int x = left + static_cast<int>(4 * s);
    const std::vector<int> lit = highlighted_rows(c, x, list_bottom + static_cast<int>(3 * s));
    ASSERT_FALSE(lit.empty());
    EXPECT_NEAR(static_cast<double>(lit.size()), 22.3 * s, 2 * s);
    EXPECT_GT(text_ink(c, x, right - static_cast<int>(12 * s), lit.front(), lit.back()), 20);

    // The scroll bar inside the right edge, when and only when not every row is shown.
    const int bar_x0 = right - static_cast<int>(10 * s), bar_x1 = right - 1;
    const int top = scroller_top(c, bar_x0, bar_x1, list_bottom);
    EXPECT_EQ(top >= 0, m.scrolls);

    // The row above the highlight picks "EQ Mid Freq".
    click(x, lit.front() - static_cast<int>(11 * s));
    EXPECT_TRUE(frames_until([&] { return driver_->value(destination) == *mid_freq; }));
    if (m.scrolls) {
      // Open again: the wheel over the menu scrolls the rows up and the scroller with them.
      click(m.list_x, m.list_y);
      EXPECT_TRUE(
          frames_until([&] { return scroller_top(shot(), bar_x0, bar_x1, list_bottom) > 0; }));
      const int opened = scroller_top(shot(), bar_x0, bar_x1, list_bottom);
      move_pointer((bar_x0 + bar_x1) / 2, list_bottom + static_cast<int>(100 * s));
      for (int i = 0; i < 3; ++i) {
        XTestFakeButtonEvent(display(), 4, True, 0);
        XTestFakeButtonEvent(display(), 4, False, 0);
      }
      XFlush(display());
      EXPECT_TRUE(frames_until([&] {
        const int scrolled = scroller_top(shot(), bar_x0, bar_x1, list_bottom);
        return scrolled >= list_bottom && scrolled < opened;
      }));
      screenshot(std::string("target_menu_scrolled_") + m.name);
    }
    editor_->close();
    ASSERT_TRUE(frames_until([this] { return host_window_->child() == 0; }));
  }
}

// Drags that hide the cursor count every pixel the pointer travels exactly once, and keep
// the pointer at the press point: a press whose first move arrives with it, a burst of moves
// queued before the editor handles any, and a slow drag, for a knob, a Shift-fine slider and
// a modulation ring, at host scales 1 and 1.75. Window logical pixels unless told otherwise.
TEST_P(EditorWindow, HiddenDragsCountThePointersTravelOnceAndKeepItAtThePressPoint) {
  enum class Motion { with_press, burst, slow };
  struct Drag {
    const char* name;
    Motion motion;
    int steps;      // moves sent
    int step;       // physical pixels each
    int direction;  // -1 up, +1 down
  };
  const Drag drags[] = {
      {"the press moves in its own motion", Motion::with_press, 1, 12, -1},
      {"a burst of ten 3 px moves", Motion::burst, 10, 3, +1},
      {"a slow drag", Motion::slow, 10, 3, -1},
  };
  struct Target {
    const char* name;
    const char* param;
    bool fx_page;
    int x, y;
    bool shift;
    double per_pixel;  // normalised change per pixel of upward travel
  };
  // The 4' slider's track runs from y 160 to 350, and a fine drag moves a tenth of the
  // range over it.
  const Target targets[] = {
      {"Tuning knob", "Tuning", false, 489, 434, false, 1.0 / 300},
      {"4' slider, Shift-fine", "Slider 4'", false, 127, 354, true, 0.1 / 190},
      {"Size knob's modulation ring", "Mod 2 Amt", true, 496, 453, false, 1.0 / 300},
  };
  const double scales[] = {1.0, 1.75};
  const std::optional<ParamInfo> dst = driver_->param_named("Mod 2 Dst");
  ASSERT_TRUE(dst);
  std::optional<double> reverb_size;
  for (int i = 0; i <= dst->steps && !reverb_size; ++i) {
    const double v = dst->min_value + (dst->max_value - dst->min_value) * i / dst->steps;
    if (driver_->text(dst->id, v) == "FxReverbSize") reverb_size = v;
  }
  ASSERT_TRUE(reverb_size);
  const HostEvent route[] = {param_value(0, dst->id, *reverb_size)};
  frame(route);

  Display* d = display();
  const auto pointer_on_screen = [d] {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    return std::pair{x, y};
  };
  for (const double scale : scales) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(open(scale));
    ASSERT_TRUE(frames_until([&] { return shot().width == std::lround(900 * scale); }));
    frames(6);
    const auto physical = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    bool on_fx_page = false;
    for (const Target& t : targets) {
      SCOPED_TRACE(t.name);
      if (t.fx_page && !on_fx_page) {
        click(physical(735), physical(22));  // the "FX" tab
        frames(6);
        on_fx_page = true;
      }
      const ParamInfo info = *driver_->param_named(t.param);
      const auto normalised = [&] {
        return (driver_->value(info.id) - info.min_value) / (info.max_value - info.min_value);
      };
      for (const Drag& m : drags) {
        SCOPED_TRACE(m.name);
        const HostEvent middle[] = {param_value(0, info.id, (info.min_value + info.max_value) / 2)};
        frame(middle);
        frames(3);
        // Far enough from the previous press that this one is no double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        const double before = normalised();
        const int x = physical(t.x), y = physical(t.y);
        move_pointer(x, y);
        const std::pair<int, int> press_point = pointer_on_screen();
        const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
        if (t.shift) XTestFakeKeyEvent(d, shift, True, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        if (m.motion != Motion::with_press) {
          XFlush(d);
          frames(6);
        }
        for (int i = 1; i <= m.steps; ++i) {
          if (m.motion == Motion::slow) {
            EXPECT_EQ(pointer_on_screen(), press_point) << "before move " << i;
            XTestFakeMotionEvent(d, -1, x, y + m.direction * m.step, 0);
            XFlush(d);
            // The pointer's way back to the press point comes in the X server's own time; a
            // move sent before it would land where the pointer already is and count nothing.
            frames_until([&] { return pointer_on_screen() == press_point; });
          } else {
            // Relative, as a mouse moves: the X server may take the editor's warp back to the
            // press point before the last of them, which must not change what they count.
            XTestFakeRelativeMotionEvent(d, 0, m.direction * m.step, 0);
          }
        }
        XFlush(d);
        frames(6);
        EXPECT_EQ(pointer_on_screen(), press_point);
        XTestFakeButtonEvent(d, 1, False, 0);
        if (t.shift) XTestFakeKeyEvent(d, shift, False, 0);
        XFlush(d);
        frames(4);
        const double travel = m.steps * m.step / scale;
        EXPECT_NEAR(normalised() - before, -m.direction * travel * t.per_pixel, t.per_pixel);
      }
    }
    editor_->close();
    ASSERT_TRUE(frames_until([this] { return host_window_->child() == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorWindow, ::testing::Values(Format::clap, Format::vst3),
                         format_label);
INSTANTIATE_TEST_SUITE_P(Formats, FxPageWindow, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

}  // namespace
}  // namespace integration
