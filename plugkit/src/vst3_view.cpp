/*
 * Embeds an Editor's window in the X11 window a host supplies and keeps it running. attached opens
 * the window, applies scale and size, then asks the frame for a run loop and registers a Timer
 * whose ticks reach the window through idle. The frame therefore has to be set before attached, or
 * no timer starts. removed takes this down again, and the destructor calls it too, for a view that
 * is dropped while attached. The sizing methods share width_, height_ and scale_, where the sizes
 * already include the scale.
 */
#include "vst3_view.hpp"

#include "abi_guard.hpp"
#include "vst3_iids.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plugkit {

using namespace Steinberg;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The host's timer calls this handler, which forwards to the view while it lives.
class Vst3View::Timer final : public Linux::ITimerHandler {
 public:
  // A plain pointer, so the timer does not keep the view alive; detach has to clear it before the
  // view goes.
  explicit Timer(Vst3View* view) : view_(view) {}
  void detach() { view_ = nullptr; }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (!iid_equal(iid, k_iid_funknown) && !iid_equal(iid, k_iid_timer_handler))
      return kNoInterface;
    *obj = static_cast<Linux::ITimerHandler*>(this);
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return refs_.fetch_add(1) + 1; }
  uint32 PLUGIN_API release() override {
    // The new count comes from fetch_sub itself, so exactly one caller sees zero, and returning it
    // does not touch the deleted object.
    const uint32 left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }
  void PLUGIN_API onTimer() override {
    if (view_ != nullptr) view_->idle();
  }

 private:
  std::atomic<uint32> refs_{1};
  Vst3View* view_;
};

#pragma GCC diagnostic pop

Vst3View::Vst3View(Editor& editor, std::shared_ptr<GuiContext> context,
                   std::function<void()> on_close)
    : editor_(editor), context_(std::move(context)), on_close_(std::move(on_close)) {
  // scale_ is still 1.0 here, so the view starts at the editor's logical size.
  minimum(width_, height_);
}

Vst3View::~Vst3View() {
  // Does nothing more if the host has already called it, as timer, run loop and window are null by
  // then. The window is gone before on_close_ runs.
  removed();
  if (frame_ != nullptr) frame_->release();
  if (on_close_) on_close_();
}

tresult PLUGIN_API Vst3View::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // FUnknown is a base of both interfaces, so the cast has to pick one; taking IPlugView each time
  // gives the object a single identity.
  if (iid_equal(iid, k_iid_funknown) || iid_equal(iid, k_iid_plug_view)) {
    *obj = static_cast<IPlugView*>(this);
  } else if (iid_equal(iid, k_iid_plug_view_content_scale)) {
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
  } else {
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API Vst3View::addRef() {
  return refs_.fetch_add(1) + 1;
}

uint32 PLUGIN_API Vst3View::release() {
  const uint32 left = refs_.fetch_sub(1) - 1;
  if (left == 0) guarded_void("vst3 view release", [this] { delete this; });
  return left;
}

tresult PLUGIN_API Vst3View::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                  : kResultFalse;
}

tresult PLUGIN_API Vst3View::attached(void* parent, FIDString type) {
  // An open window also refuses a second attach; the host has to call removed first.
  if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || window_)
    return kResultFalse;
  return guarded("vst3 view attached", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    ParentWindow p;
    p.api = ParentWindow::Api::x11;
    // The X11 window id is the value of the pointer itself; there is nothing behind it to read.
    p.handle = reinterpret_cast<std::uintptr_t>(parent);
    window_ = editor_.open(p, context_);
    if (!window_) return kResultFalse;
    if (scale_ != 1.0) window_->set_scale(scale_);
    window_->set_size(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    if (frame_ != nullptr && run_loop_ == nullptr) {
      void* loop = nullptr;
      // queryInterface hands over a reference, which removed releases.
      if (frame_->queryInterface(k_iid_run_loop.data(), &loop) == kResultOk && loop != nullptr)
        run_loop_ = static_cast<Linux::IRunLoop*>(loop);
    }
    if (run_loop_ != nullptr) {
      timer_ = new Timer(this);
      // If the host refuses the timer, the view still counts as attached, but its window gets no
      // idle calls.
      if (run_loop_->registerTimer(timer_, k_timer_ms) != kResultOk) stop_timer();
    }
    return kResultOk;
  });
}

void Vst3View::stop_timer() {
  if (timer_ == nullptr) return;
  // The host may hold its own reference and tick once more after this, so the link to the view is
  // cut first.
  timer_->detach();
  if (run_loop_ != nullptr) run_loop_->unregisterTimer(timer_);
  timer_->release();
  timer_ = nullptr;
}

tresult PLUGIN_API Vst3View::removed() {
  // Has to come before the run loop is released, because the timer is unregistered through it.
  stop_timer();
  if (run_loop_ != nullptr) {
    run_loop_->release();
    run_loop_ = nullptr;
  }
  guarded_void("vst3 view removed", [this] { window_.reset(); });
  return kResultOk;
}

void Vst3View::idle() {
  if (window_) guarded_void("vst3 view timer", [this] { window_->idle(); });
}

tresult PLUGIN_API Vst3View::onWheel(float) {
  // False tells the host that the event was not used here, so it may handle it itself. The key
  // methods do the same.
  return kResultFalse;
}
tresult PLUGIN_API Vst3View::onKeyDown(char16, int16, int16) {
  return kResultFalse;
}
tresult PLUGIN_API Vst3View::onKeyUp(char16, int16, int16) {
  return kResultFalse;
}
tresult PLUGIN_API Vst3View::onFocus(TBool) {
  return kResultOk;
}

void Vst3View::minimum(int32& width, int32& height) const {
  const Editor::Size logical = editor_.size();
  // Rounds to the nearest pixel: a logical width of 301 at scale 1.5 is 451.5 and gives 452.
  width = static_cast<int32>(std::lround(logical.width * scale_));
  height = static_cast<int32>(std::lround(logical.height * scale_));
}

tresult PLUGIN_API Vst3View::getSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  size->left = 0;
  size->top = 0;
  size->right = width_;
  size->bottom = height_;
  return kResultOk;
}

tresult PLUGIN_API Vst3View::checkSizeConstraint(ViewRect* rect) {
  if (rect == nullptr) return kInvalidArgument;
  int32 min_w = 0, min_h = 0;
  minimum(min_w, min_h);
  // The top left corner stays and only the far edges move: with a minimum width of 400, a rect
  // from 10 to 310 becomes 10 to 410.
  rect->right = rect->left + std::max(rect->getWidth(), min_w);
  rect->bottom = rect->top + std::max(rect->getHeight(), min_h);
  return kResultTrue;
}

tresult PLUGIN_API Vst3View::onSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  // Works on a copy, so the host's rect is left as it was even when the size is raised to the
  // minimum.
  ViewRect r = *size;
  checkSizeConstraint(&r);
  width_ = r.getWidth();
  height_ = r.getHeight();
  if (window_) {
    guarded_void("vst3 view size", [this] {
      window_->set_size(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    });
  }
  return kResultOk;
}

tresult PLUGIN_API Vst3View::setFrame(IPlugFrame* frame) {
  // The new frame is taken before the old one is released, so setting the same frame again cannot
  // drop its last reference in between.
  if (frame != nullptr) frame->addRef();
  if (frame_ != nullptr) frame_->release();
  frame_ = frame;
  return kResultOk;
}

tresult PLUGIN_API Vst3View::canResize() {
  return kResultTrue;
}

tresult PLUGIN_API Vst3View::setContentScaleFactor(ScaleFactor factor) {
  // The negated comparison also catches NaN, for which every comparison is false.
  if (!(factor > 0.0f) || !std::isfinite(factor)) return kInvalidArgument;
  if (!editor_.set_scale_factor(factor)) return kResultFalse;
  // Divides out the old scale before applying the new one, so it has to run before scale_ changes:
  // 1200 at 1.5 is 800 logical and becomes 1600 at 2.
  width_ = static_cast<int32>(std::lround(width_ / scale_ * factor));
  height_ = static_cast<int32>(std::lround(height_ / scale_ * factor));
  scale_ = factor;
  if (window_) guarded_void("vst3 view scale", [&] { window_->set_scale(factor); });
  return kResultOk;
}

}  // namespace plugkit
