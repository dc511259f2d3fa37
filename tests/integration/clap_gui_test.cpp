// Opens the editor of the built Quarvent.clap through its gui extension in a host window
// of its own under a virtual X server, drives it with the host timer, resizes it, reads
// its pixels back from the X server and closes it.

#include <gtest/gtest.h>

#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clap_test_host.hpp"
#include "plugin_library.hpp"
#include "virtual_display.hpp"
#include "x11_host_window.hpp"

#include <X11/Xlib.h>

namespace integration {
namespace {

constexpr const char* k_plugin_id = "com.morvantis.quarvent";

// A host with the timer-support extension; timers are run by hand.
class TimerHost {
 public:
  TimerHost() {
    timers_.register_timer = [](const clap_host_t* h, std::uint32_t period, clap_id* id) {
      auto* self = static_cast<TimerHost*>(h->host_data);
      self->periods.push_back(period);
      *id = static_cast<clap_id>(self->periods.size());
      return true;
    };
    timers_.unregister_timer = [](const clap_host_t* h, clap_id) {
      ++static_cast<TimerHost*>(h->host_data)->unregistered;
      return true;
    };
    host_ = *base_.host();
    host_.host_data = this;
    host_.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
      if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &static_cast<TimerHost*>(h->host_data)->timers_;
      return nullptr;
    };
  }
  const clap_host_t* host() const { return &host_; }
  std::vector<std::uint32_t> periods;
  int unregistered = 0;

 private:
  ClapTestHost base_;
  clap_host_t host_{};
  clap_host_timer_support_t timers_{};
};

class ClapGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new PluginLibrary(QUARVENT_CLAP_PATH);
    entry_ = static_cast<const clap_plugin_entry_t*>(library_->symbol("clap_entry"));
    entry_->init(QUARVENT_CLAP_PATH);
    factory_ =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
  }
  // The library stays loaded: the editor's window-system connection and font caches
  // live until the process ends, as they do in a host.
  static void TearDownTestSuite() { entry_->deinit(); }
  void SetUp() override {
    if (!guikit::testing::VirtualDisplay::get().available())
      GTEST_SKIP() << "no X server could be started";
    window_.emplace();
    ASSERT_TRUE(window_->ok());
    plugin_ = factory_->create_plugin(factory_, host_.host(), k_plugin_id);
    ASSERT_NE(plugin_, nullptr);
    ASSERT_TRUE(plugin_->init(plugin_));
    gui_ = static_cast<const clap_plugin_gui_t*>(plugin_->get_extension(plugin_, CLAP_EXT_GUI));
    timer_ = static_cast<const clap_plugin_timer_support_t*>(
        plugin_->get_extension(plugin_, CLAP_EXT_TIMER_SUPPORT));
    ASSERT_NE(gui_, nullptr);
    ASSERT_NE(timer_, nullptr);
  }
  void TearDown() override {
    if (plugin_) plugin_->destroy(plugin_);
    window_.reset();
  }
  bool open(double scale) {
    if (!gui_->create(plugin_, CLAP_WINDOW_API_X11, false)) return false;
    if (!gui_->set_scale(plugin_, scale)) return false;
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = window_->id();
    return gui_->set_parent(plugin_, &window) && gui_->show(plugin_);
  }
  void run_timer(int frames) {
    for (int i = 0; i < frames; ++i) {
      timer_->on_timer(plugin_, static_cast<clap_id>(host_.periods.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  }
  unsigned long settled_pixel(Window w, int x, int y, unsigned long expected) {
    return window_->settled_pixel(w, x, y, expected, [this] { run_timer(1); });
  }

  static inline PluginLibrary* library_ = nullptr;
  static inline const clap_plugin_entry_t* entry_ = nullptr;
  static inline const clap_plugin_factory_t* factory_ = nullptr;
  TimerHost host_;
  const clap_plugin_t* plugin_ = nullptr;
  const clap_plugin_gui_t* gui_ = nullptr;
  const clap_plugin_timer_support_t* timer_ = nullptr;
  std::optional<X11HostWindow> window_;
};

TEST_F(ClapGuiTest, EditorOpensInTheHostWindowFollowsTheTimerAndResizes) {
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui_->get_preferred_api(plugin_, &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
  EXPECT_FALSE(gui_->is_api_supported(plugin_, CLAP_WINDOW_API_X11, true));
  for (double scale : {1.0, 1.75}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(open(scale));
    EXPECT_EQ(host_.periods.back(), 15u);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui_->get_size(plugin_, &w, &h));
    EXPECT_EQ(w, static_cast<std::uint32_t>(900 * scale + 0.5));
    EXPECT_EQ(h, static_cast<std::uint32_t>(580 * scale + 0.5));
    run_timer(6);
    const Window editor = window_->child();
    ASSERT_NE(editor, 0u);
    // The ground at the edge, the light title text at the header's left.
    EXPECT_EQ(settled_pixel(editor, 2, 2, 0x08090Au), 0x08090Au);
    EXPECT_TRUE(window_->capture(editor).any_brighter(static_cast<int>(12 * scale), 0,
                                                      static_cast<int>(80 * scale),
                                                      static_cast<int>(44 * scale), 0xC0));
    // A screenshot for people to look at (the pixels above are what the test checks).
    if (access("/usr/bin/import", X_OK) == 0 && scale == 1.0) {
      const std::string command = "/usr/bin/import -window " + std::to_string(editor) + " " +
                                  ::testing::TempDir() + "quarvent_editor.png 2>/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // The host resizes: smaller than the editor is refused, larger is followed.
    EXPECT_FALSE(gui_->set_size(plugin_, 100, 100));
    ASSERT_TRUE(gui_->set_size(plugin_, w + 200, h + 100));
    run_timer(6);
    EXPECT_EQ(settled_pixel(editor, static_cast<int>(w + 190), 2, 0x08090Au), 0x08090Au);
    XWindowAttributes attributes;
    XGetWindowAttributes(window_->display(), editor, &attributes);
    EXPECT_EQ(attributes.width, static_cast<int>(w + 200));
    gui_->destroy(plugin_);
    EXPECT_EQ(window_->child(), 0u);
  }
}

TEST_F(ClapGuiTest, OpeningAndClosingTwentyTimes) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(open(i % 2 ? 1.75 : 1.0));
    run_timer(1);
    gui_->destroy(plugin_);
  }
  EXPECT_EQ(host_.unregistered, 20);
}

}  // namespace
}  // namespace integration
