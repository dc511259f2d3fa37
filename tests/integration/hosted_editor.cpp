/*
 * Drives a plug-in's editor from the host side, with one class per format behind a shared
 * interface. The factory at the end picks the class from the format and casts the driver without a
 * check, so the two must match. Until an editor is opened, a resize returns false and a close does
 * nothing. Both destructors close the editor, so one that is still open is torn down while its
 * driver is alive.
 */
#include "hosted_editor.hpp"

#include "clap_driver.hpp"
#include "vst3_driver.hpp"
#include "vst3_host_frame.hpp"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

namespace integration {

namespace {

class ClapEditor final : public HostedEditor {
 public:
  explicit ClapEditor(ClapDriver& driver)
      : driver_(driver),
        gui_(static_cast<const clap_plugin_gui_t*>(
            driver.plugin()->get_extension(driver.plugin(), CLAP_EXT_GUI))),
        timers_(static_cast<const clap_plugin_timer_support_t*>(
            driver.plugin()->get_extension(driver.plugin(), CLAP_EXT_TIMER_SUPPORT))) {}
  ~ClapEditor() override { close(); }

  bool open(Window parent, double scale) override {
    // Both extensions are required here, because the other methods call through these pointers
    // without testing them again.
    if (gui_ == nullptr || timers_ == nullptr) return false;
    const clap_plugin_t* p = driver_.plugin();
    if (!gui_->create(p, CLAP_WINDOW_API_X11, false) || !gui_->set_scale(p, scale)) return false;
    // Set before the window is attached, so that close() destroys the created gui even if
    // set_parent or show fails.
    open_ = true;
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    return gui_->set_parent(p, &window) && gui_->show(p);
  }
  void timer() override {
    if (!open_) return;
    // One tick fires every timer id the host lists, whatever period was asked for.
    for (const clap_id id : driver_.host().timers()) timers_->on_timer(driver_.plugin(), id);
  }
  bool resize(std::uint32_t width, std::uint32_t height) override {
    return open_ && gui_->set_size(driver_.plugin(), width, height);
  }
  void close() override {
    if (!open_) return;
    gui_->destroy(driver_.plugin());
    open_ = false;
  }

 private:
  ClapDriver& driver_;
  const clap_plugin_gui_t* gui_;
  const clap_plugin_timer_support_t* timers_;
  bool open_ = false;
};

class Vst3Editor final : public HostedEditor {
 public:
  explicit Vst3Editor(Vst3Driver& driver) : driver_(driver) {}
  ~Vst3Editor() override { close(); }

  bool open(Window parent, double scale) override {
    view_ = driver_.controller->createView(Steinberg::Vst::ViewType::kEditor);
    if (view_ == nullptr) return false;
    view_->setFrame(&frame_);
    void* support = nullptr;
    // The scale interface is optional: a view without it opens with the scale left unset. A
    // successful query adds a reference, hence the release. The scale goes in before getSize, so
    // the size read below can reflect it.
    if (view_->queryInterface(Steinberg::IPlugViewContentScaleSupport_iid, &support) == kResultOk) {
      auto* scaling = static_cast<Steinberg::IPlugViewContentScaleSupport*>(support);
      scaling->setContentScaleFactor(static_cast<float>(scale));
      scaling->release();
    }
    ViewRect size;
    view_->getSize(&size);
    if (view_->attached(reinterpret_cast<void*>(parent),
                        Steinberg::kPlatformTypeX11EmbedWindowID) != kResultOk)
      return false;
    return view_->onSize(&size) == kResultOk;
  }
  void timer() override {
    for (auto& t : frame_.timers) t.first->onTimer();
  }
  bool resize(std::uint32_t width, std::uint32_t height) override {
    if (view_ == nullptr) return false;
    // A ViewRect holds edges, not a size; with left and top at 0, right and bottom equal width and
    // height.
    ViewRect r(0, 0, static_cast<Steinberg::int32>(width), static_cast<Steinberg::int32>(height));
    return view_->onSize(&r) == kResultOk;
  }
  void close() override {
    if (view_ == nullptr) return;
    view_->removed();
    view_->release();
    view_ = nullptr;
  }

 private:
  Vst3Driver& driver_;
  // The view keeps a pointer to this frame. The destructor's body releases the view before members
  // are destroyed, so the frame outlasts it.
  HostFrame frame_;
  IPlugView* view_ = nullptr;
};

}  // namespace

std::unique_ptr<HostedEditor> hosted_editor(Format format, PluginDriver& driver) {
  if (format == Format::clap) return std::make_unique<ClapEditor>(static_cast<ClapDriver&>(driver));
  return std::make_unique<Vst3Editor>(static_cast<Vst3Driver&>(driver));
}

}  // namespace integration
