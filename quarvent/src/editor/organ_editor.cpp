/*
 * Lends one set of shared handles and one refresh flag to a window and takes them back when it
 * closes, so one OrganEditor has at most one window holding them. open() takes both from the slot
 * under its lock, gives the flag to the window object and the handles to the application's
 * settings, then asks the window to open. The window's destructor tears everything down and
 * refills the slot with the flag. The slot is held by shared pointer, so a window can still hand
 * back after its OrganEditor is gone.
 */
#include "editor/organ_editor.hpp"

#include "editor/quarvent_gui.hpp"

#include <guikit/window_host.hpp>

#include <optional>

namespace quarvent::editor {

namespace {

constexpr guikit::Color k_ground = guikit::Color::rgb8(0x08, 0x09, 0x0A);

// One open window: the guikit window host running the editor application. The
// application is created with the window's platform services and dropped before the
// window host, so its hand-back runs first; the refresh flag returns last.
class OrganEditorWindow final : public plugkit::EditorWindow {
 public:
  OrganEditorWindow(std::shared_ptr<HandBackSlot> slot, std::shared_ptr<std::atomic<bool>> flag)
      : slot_(std::move(slot)), flag_(std::move(flag)) {}
  ~OrganEditorWindow() override {
    // The runtime given to the host was built on *gui_, so the host goes first. The flag returns
    // only once both are gone.
    host_.reset();
    gui_.reset();
    const std::lock_guard guard(slot_->lock);
    slot_->refresh_flag = std::move(flag_);
  }

  bool open(std::uintptr_t parent, EditorSettings settings) {
    guikit::WindowConfig config;
    config.parent = parent;
    config.logical_size = {static_cast<float>(OrganEditor::k_size.width),
                           static_cast<float>(OrganEditor::k_size.height)};
    config.refresh_flag = flag_;
    config.background = k_ground;
    config.title = "quarvent::editor::QuarventGui";
    // host_ is read at call time: until open() has stored the host, the callback yields a default
    // Size.
    settings.link.window_size = [this] { return host_ ? host_->logical_size() : guikit::Size{}; };
    auto result = guikit::WindowHost::open(
        config, [this, &settings](const guikit::Platform& platform, guikit::Size size) {
          // settings is moved from only here, so a null gui_ tells the failure branch below that
          // the handles are still in settings.
          gui_ = std::make_unique<QuarventGui>(std::move(settings), platform);
          return std::make_unique<guikit::Runtime<EditorMessage>>(*gui_, size, platform);
        });
    if (!result.ok()) {
      // Without an application the handles were never taken over: they go back here.
      if (!gui_) {
        const std::lock_guard guard(slot_->lock);
        slot_->shared = std::move(settings.startup.shared);
      }
      return false;
    }
    host_ = std::move(result.value());
    return true;
  }

  void idle() override { host_->idle(); }
  bool set_size(std::uint32_t width, std::uint32_t height) override {
    host_->set_physical_size(static_cast<int>(width), static_cast<int>(height));
    return true;
  }
  void set_scale(double factor) override { host_->set_scale(static_cast<float>(factor)); }

 private:
  std::shared_ptr<HandBackSlot> slot_;
  std::shared_ptr<std::atomic<bool>> flag_;
  std::unique_ptr<QuarventGui> gui_;
  std::unique_ptr<guikit::WindowHost> host_;
};

}  // namespace

OrganEditor::OrganEditor(EditorShared shared, std::shared_ptr<std::atomic<bool>> refresh_flag,
                         std::shared_ptr<EditorWindowState> window_state)
    : slot_(std::make_shared<HandBackSlot>()), window_state_(std::move(window_state)) {
  slot_->shared = std::move(shared);
  slot_->refresh_flag = std::move(refresh_flag);
}

std::unique_ptr<plugkit::EditorWindow> OrganEditor::open(
    plugkit::ParentWindow parent, std::shared_ptr<plugkit::GuiContext> context) {
  // Checked before the slot is touched, so a refused parent leaves the handles and the flag in
  // place.
  if (parent.api != plugkit::ParentWindow::Api::x11 || parent.handle == 0 || !context)
    return nullptr;
  std::shared_ptr<std::atomic<bool>> flag;
  std::optional<EditorShared> shared;
  {
    const std::lock_guard guard(slot_->lock);
    if (!slot_->shared || !slot_->refresh_flag) return nullptr;
    flag = std::move(slot_->refresh_flag);
    shared = std::move(slot_->shared);
    slot_->refresh_flag.reset();
    // A moved-from optional still counts as engaged; without the reset the next open() would pass
    // the check and take emptied handles.
    slot_->shared.reset();
  }
  auto window = std::make_unique<OrganEditorWindow>(slot_, std::move(flag));
  EditorSettings settings = editor_settings(EditorStartup{slot_, std::move(*shared)},
                                            EditorLink{std::move(context), window_state_, {}});
  if (!window->open(parent.handle, std::move(settings))) return nullptr;
  return window;
}

}  // namespace quarvent::editor
