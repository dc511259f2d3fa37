// Opens the editor of the built Quarvent.vst3 through IPlugView in a host window of its
// own under a virtual X server, drives it with the host's run-loop timer, resizes it,
// reads its pixels back from the X server and closes it.

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "plugin_library.hpp"
#include "virtual_display.hpp"
#include "vst3_host_frame.hpp"
#include "x11_host_window.hpp"

#include <X11/Xlib.h>

namespace integration {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr char k_class_id[16] = {'Q', 'u', 'a', 'r', 'v', 'e', 'n', 't',
                                 'M', 'o', 'r', 'v', 'a', 'n', 't', 'i'};

// The module is loaded once for the suite, while the window, factory, component and controller are
// made anew for each test. The controller is queried from the component, and the test thread plays
// the host's UI thread, firing the timers the editor registers with frame_.
class Vst3GuiTest : public ::testing::Test {
 protected:
  using GetFactoryFn = IPluginFactory*(PLUGIN_API*)();

  static void SetUpTestSuite() {
    library_ = new PluginLibrary(QUARVENT_VST3_PATH);
    // ModuleEntry has to run before SetUp asks the module for its factory.
    reinterpret_cast<bool (*)(void*)>(library_->symbol("ModuleEntry"))(nullptr);
  }
  // The library stays loaded: the editor's window-system connection and font caches
  // live until the process ends, as they do in a host.
  static void TearDownTestSuite() {
    reinterpret_cast<bool (*)()>(library_->symbol("ModuleExit"))();
  }
  void SetUp() override {
    if (!guikit::testing::VirtualDisplay::get().available())
      GTEST_SKIP() << "no X server could be started";
    window_.emplace();
    ASSERT_TRUE(window_->ok());
    factory_ = reinterpret_cast<GetFactoryFn>(library_->symbol("GetPluginFactory"))();
    void* object = nullptr;
    ASSERT_EQ(factory_->createInstance(k_class_id, IComponent_iid, &object), kResultOk);
    component_ = static_cast<IComponent*>(object);
    component_->initialize(nullptr);
    void* controller = nullptr;
    ASSERT_EQ(component_->queryInterface(IEditController_iid, &controller), kResultOk);
    controller_ = static_cast<IEditController*>(controller);
    controller_->initialize(nullptr);
  }
  void TearDown() override {
    // googletest calls TearDown even after SetUp was skipped or failed an assertion, so the
    // pointers may still be null here.
    if (controller_) {
      controller_->terminate();
      controller_->release();
    }
    if (component_) {
      component_->terminate();
      component_->release();
    }
    if (factory_) factory_->release();
    window_.reset();
  }
  // Fires each registered timer once per round, then sleeps 15 ms, the interval the editor is
  // expected to ask for. onTimer must not add or remove timers, since that would invalidate the
  // loop over the vector.
  void run_timers(int frames) {
    for (int i = 0; i < frames; ++i) {
      for (auto& t : frame_.timers) t.first->onTimer();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  }
  // Passes a timer round as the callback, because nothing else in this fixture fires the editor's
  // timers while the pixel is awaited.
  unsigned long settled_pixel(Window w, int x, int y, unsigned long expected) {
    return window_->settled_pixel(w, x, y, expected, [this] { run_timers(1); });
  }

  static inline PluginLibrary* library_ = nullptr;
  IPluginFactory* factory_ = nullptr;
  IComponent* component_ = nullptr;
  IEditController* controller_ = nullptr;
  HostFrame frame_;
  std::optional<X11HostWindow> window_;
};

TEST_F(Vst3GuiTest, EditorViewEmbedsFollowsTheRunLoopTimerAndResizes) {
  IPlugView* view = controller_->createView(ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(controller_->createView(ViewType::kEditor), nullptr);  // one view at a time
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 900);
  EXPECT_EQ(size.getHeight(), 580);
  EXPECT_EQ(view->canResize(), kResultTrue);
  // A rectangle below the minimum has to be widened in place: 100 becomes 900, the initial width.
  ViewRect tiny(0, 0, 100, 100);
  view->checkSizeConstraint(&tiny);
  EXPECT_EQ(tiny.getWidth(), 900);
  // The frame comes before attached, since it is the view's way to the run loop where its timer is
  // registered.
  view->setFrame(&frame_);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(window_->id()), kPlatformTypeX11EmbedWindowID),
            kResultOk);
  ASSERT_EQ(frame_.timers.size(), 1u);
  EXPECT_EQ(frame_.timers[0].second, 15u);
  run_timers(6);
  const Window editor = window_->child();
  ASSERT_NE(editor, 0u);
  EXPECT_EQ(settled_pixel(editor, 2, 2, 0x08090Au), 0x08090Au);
  EXPECT_TRUE(window_->capture(editor).any_brighter(12, 0, 80, 44, 0xC0));  // the title
  ViewRect bigger(0, 0, 1100, 700);
  ASSERT_EQ(view->onSize(&bigger), kResultOk);
  run_timers(6);
  // x = 1090 lies beyond the initial width of 900, so the background colour there shows that the
  // editor also painted the area it gained.
  EXPECT_EQ(settled_pixel(editor, 1090, 2, 0x08090Au), 0x08090Au);
  XWindowAttributes attributes;
  // Asks the X server for the real window width, which onSize returning kResultOk alone would not
  // prove.
  XGetWindowAttributes(window_->display(), editor, &attributes);
  EXPECT_EQ(attributes.width, 1100);
  // removed has to give back the timer and take the child window away while the view object itself
  // still exists; the two checks after it cover both.
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(frame_.unregistered, 1);
  EXPECT_EQ(window_->child(), 0u);
  view->release();
  // Released views make room for the next one.
  IPlugView* again = controller_->createView(ViewType::kEditor);
  ASSERT_NE(again, nullptr);
  again->release();
}

// Reuses one host window and one frame for all rounds, so a timer left behind shows up in the
// total. unregistered is never reset within a test, so 20 rounds with one timer each must end at
// exactly 20.
TEST_F(Vst3GuiTest, OpeningAndClosingTwentyTimes) {
  for (int i = 0; i < 20; ++i) {
    IPlugView* view = controller_->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame_);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(window_->id()), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    run_timers(1);
    view->removed();
    view->release();
  }
  EXPECT_EQ(frame_.unregistered, 20);
}

}  // namespace
}  // namespace integration
