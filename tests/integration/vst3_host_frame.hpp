// The host's frame of a VST3 editor view with its run loop, whose timers the test runs by
// hand. Test (main) thread.
#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <utility>
#include <vector>

namespace integration {

using Steinberg::IPlugFrame;
using Steinberg::IPlugView;
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::uint32;
using Steinberg::ViewRect;
using Steinberg::FUnknownPrivate::iidEqual;
namespace Linux = Steinberg::Linux;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The host's frame of the view with its run loop; timers are run by hand.
class HostFrame final : public IPlugFrame, public Linux::IRunLoop {
 public:
  // Each base has its own IUnknown-style part, so the cast must pick the matching one before the
  // pointer becomes void*. A plain FUnknown request is answered through IPlugFrame, which settles
  // the ambiguity. An unknown interface leaves null in obj.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    *obj = nullptr;
    if (iidEqual(iid, Linux::IRunLoop_iid)) {
      *obj = static_cast<Linux::IRunLoop*>(this);
      return kResultOk;
    }
    if (iidEqual(iid, Steinberg::IPlugFrame_iid) || iidEqual(iid, Steinberg::FUnknown_iid)) {
      *obj = static_cast<IPlugFrame*>(this);
      return kResultOk;
    }
    return kNoInterface;
  }
  // The frame belongs to the test that declares it, so references aren't counted and release never
  // deletes it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }
  // Refusing file descriptor handlers leaves the timers as the one way this run loop drives the
  // editor.
  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override {
    return kResultFalse;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultFalse; }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                   Linux::TimerInterval ms) override {
    // Holds a reference for as long as the handler is listed; unregisterTimer gives it back.
    handler->addRef();
    timers.push_back({handler, ms});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override {
    for (auto it = timers.begin(); it != timers.end(); ++it) {
      if (it->first == handler) {
        handler->release();
        // Erasing invalidates the iterator, so the method returns at once. A handler registered
        // twice therefore loses one entry per call, and one that isn't listed yields
        // kInvalidArgument.
        timers.erase(it);
        ++unregistered;
        return kResultOk;
      }
    }
    return kInvalidArgument;
  }
  std::vector<std::pair<Linux::ITimerHandler*, Linux::TimerInterval>> timers;
  int unregistered = 0;
};

#pragma GCC diagnostic pop

}  // namespace integration
