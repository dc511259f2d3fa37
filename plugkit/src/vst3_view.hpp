// The VST3 editor view: an IPlugView that embeds the plug-in's editor in the host's X11
// window, follows onSize / checkSizeConstraint and the content scale, and drives the
// window from a 15 ms timer of the host's IRunLoop. UI thread, as VST3 hosts call views.
#pragma once

#include "plugkit/editor.hpp"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <atomic>
#include <functional>
#include <memory>

namespace plugkit {

// The interfaces' destructors are not virtual by design: objects end through release().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class Vst3View final : public Steinberg::IPlugView, public Steinberg::IPlugViewContentScaleSupport {
 public:
  static constexpr Steinberg::uint64 k_timer_ms = 15;

  // `on_close` runs when the view is destroyed (the controller forgets it then).
  Vst3View(Editor& editor, std::shared_ptr<GuiContext> context, std::function<void()> on_close);
  ~Vst3View();
  Vst3View(const Vst3View&) = delete;
  Vst3View& operator=(const Vst3View&) = delete;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onWheel(float distance) override;
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 code,
                                          Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 code,
                                        Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override;
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IPlugViewContentScaleSupport
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

 private:
  class Timer;
  void idle();
  void stop_timer();
  void minimum(Steinberg::int32& width, Steinberg::int32& height) const;

  std::atomic<Steinberg::uint32> refs_{1};
  Editor& editor_;
  std::shared_ptr<GuiContext> context_;
  std::function<void()> on_close_;
  std::unique_ptr<EditorWindow> window_;
  Steinberg::IPlugFrame* frame_ = nullptr;
  Steinberg::Linux::IRunLoop* run_loop_ = nullptr;
  Timer* timer_ = nullptr;
  double scale_ = 1.0;
  Steinberg::int32 width_ = 0;
  Steinberg::int32 height_ = 0;
};

#pragma GCC diagnostic pop

}  // namespace plugkit
