/*
 * Opens a small window inside the host's X11 window that shows how many ticks and button presses
 * it has counted. The editor's one refresh flag limits it to one window at a time: open() takes
 * the flag out of a locked slot, and the window's destructor puts it back. Inside the window, the
 * subscription and the button produce messages, update() raises a counter for each, and view()
 * builds the texts from both counters. The counters belong to the window's application object, so
 * each new window starts from zero.
 */
#include "editor/placeholder_editor.hpp"

#include <string>

#include "guikit/button.hpp"
#include "guikit/container.hpp"
#include "guikit/flex.hpp"
#include "guikit/label.hpp"
#include "guikit/space.hpp"
#include "guikit/window_host.hpp"

namespace quarvent {

namespace {

using guikit::Color;
using guikit::Element;
using guikit::Length;

constexpr Color k_panel_bg = Color::rgb8(0x0A, 0x0B, 0x0D);
constexpr Color k_header_bg = Color::rgb8(0x11, 0x13, 0x16);
constexpr Color k_surface = Color::rgb8(0x1C, 0x1F, 0x23);
constexpr Color k_text = Color::rgb8(0xE9, 0xEB, 0xEE);
constexpr Color k_text_muted = Color::rgb8(0x9A, 0xA0, 0xA8);
constexpr Color k_accent = Color::rgb8(0xFF, 0x8A, 0x3D);

enum class Message { Tick, Press };

class PlaceholderApp final : public guikit::Program<Message> {
 public:
  // Whatever is not a Tick counts as a press, so a new Message value needs its own case here. No
  // follow-up task is started.
  guikit::Task<Message> update(Message m) override {
    (m == Message::Tick ? ticks_ : presses_) += 1;
    return guikit::Task<Message>::none();
  }

  Element<Message> view(guikit::Size window) override {
    guikit::ContainerStyle header;
    header.background = k_header_bg;
    header.text_color = k_text;
    header.border.radius = {3, 3, 0, 0};
    guikit::ContainerStyle body;
    body.background = guikit::Gradient(3.14159265f, {{0.0f, Color::rgb8(0x1B, 0x1E, 0x22)},
                                                     {0.4f, Color::rgb8(0x15, 0x17, 0x1A)}});
    body.text_color = k_text_muted;
    guikit::ContainerStyle page;
    page.background = k_panel_bg;
    // The style function captures nothing and uses only file-level constants and its argument, so
    // it stays valid after view() returns.
    const auto button_style = [](guikit::ButtonStatus status) {
      guikit::ButtonStyle s;
      // Pressed is included so that the button keeps its highlight while it is held down.
      const bool hot =
          status == guikit::ButtonStatus::Hovered || status == guikit::ButtonStatus::Pressed;
      s.background = hot ? k_surface : Color::rgb8(0x15, 0x17, 0x1A);
      s.text_color = hot ? k_text : k_text_muted;
      s.border = {Color::rgb8(0x24, 0x28, 0x2D), 1, guikit::Radius::all(8)};
      return s;
    };
    auto panel = guikit::column(
        guikit::Container(guikit::row(guikit::text("QUARVENT")
                                          .font(guikit::Font::geist(guikit::Weight::Semibold))
                                          .size(14),
                                      guikit::Space::with_width(Length::fill()),
                                      guikit::text("EDITOR")
                                          .font(guikit::Font::mono(guikit::Weight::Medium))
                                          .size(10.5f)))
            .width(Length::fill())
            .padding(guikit::Padding::symmetric(8, 12))
            .style(header),
        guikit::Container(
            guikit::column(
                guikit::text("The editor opens here.").size(16).color(k_text),
                guikit::text("Ticks " + std::to_string(ticks_)).font(guikit::Font::mono()).size(12),
                guikit::Button(guikit::text("Press " + std::to_string(presses_)).size(12))
                    .on_press(Message::Press)
                    .style(button_style))
                .spacing(12))
            .width(Length::fill())
            .height(Length::fill())
            .padding(guikit::Padding::all(16))
            .style(body));
    // The outer container is fixed to the window's size, which gives the fill lengths inside it
    // something to fill. Its padding of 8 leaves 384 by 284 for the panel in a window of 400 by
    // 300.
    return guikit::Container(std::move(panel).width(Length::fill()).height(Length::fill()))
        .width(Length::fixed(window.width))
        .height(Length::fixed(window.height))
        .padding(guikit::Padding::all(8))
        .style(page);
  }

  guikit::Subscription<Message> subscription() override {
    return guikit::Subscription<Message>::listen_with(
        [](const guikit::Event& e, guikit::EventStatus) -> std::optional<Message> {
          // Only a move reported at exactly (0, 0) becomes a Tick. A move to another position,
          // like an event of another kind, gives nullopt and so leaves the counters alone.
          if (e.kind == guikit::EventKind::WindowMoved && e.position == guikit::Point{0, 0})
            return Message::Tick;
          return std::nullopt;
        });
  }

 private:
  int ticks_ = 0;
  int presses_ = 0;
};

class PlaceholderWindow final : public plugkit::EditorWindow {
 public:
  PlaceholderWindow(std::shared_ptr<PlaceholderEditor::Slot> slot,
                    std::shared_ptr<std::atomic<bool>> flag)
      : slot_(std::move(slot)), flag_(std::move(flag)) {}
  ~PlaceholderWindow() override {
    // The host is closed before the flag goes back. In the reverse order the slot would offer the
    // flag while this window was still using it. The lock is taken afterwards, so it is not held
    // during the teardown.
    host_.reset();
    const std::lock_guard guard(slot_->lock);
    slot_->refresh_flag = std::move(flag_);
  }
  bool open(std::uintptr_t parent) {
    guikit::WindowConfig config;
    config.parent = parent;
    // The factor 1.0f makes each product a float; in a braced list an integer variable would be a
    // narrowing conversion.
    config.logical_size = {PlaceholderEditor::k_size.width * 1.0f,
                           PlaceholderEditor::k_size.height * 1.0f};
    // Copied rather than moved, since the destructor needs flag_ to hand it back.
    config.refresh_flag = flag_;
    config.background = k_panel_bg;
    config.title = "Quarvent";
    auto result = guikit::WindowHost::open(
        config, [this](const guikit::Platform& platform, guikit::Size size) {
          return std::make_unique<guikit::Runtime<Message>>(app_, size, platform);
        });
    // host_ stays empty on this path, so the window is fit only to be destroyed.
    if (!result.ok()) return false;
    host_ = std::move(result.value());
    return true;
  }
  // This and the two calls below use host_ without a check, so they need an open() that returned
  // true. PlaceholderEditor::open gives out a window only in that case.
  void idle() override { host_->idle(); }
  bool set_size(std::uint32_t width, std::uint32_t height) override {
    host_->set_physical_size(static_cast<int>(width), static_cast<int>(height));
    return true;
  }
  void set_scale(double factor) override { host_->set_scale(static_cast<float>(factor)); }

 private:
  std::shared_ptr<PlaceholderEditor::Slot> slot_;
  std::shared_ptr<std::atomic<bool>> flag_;
  // Declared before host_ and so destroyed after it, because the runtime given to the host was
  // built on this object.
  PlaceholderApp app_;
  std::unique_ptr<guikit::WindowHost> host_;
};

}  // namespace

PlaceholderEditor::PlaceholderEditor(std::shared_ptr<std::atomic<bool>> refresh_flag)
    : slot_(std::make_shared<Slot>()) {
  slot_->refresh_flag = std::move(refresh_flag);
}

std::unique_ptr<plugkit::EditorWindow> PlaceholderEditor::open(
    plugkit::ParentWindow parent, std::shared_ptr<plugkit::GuiContext>) {
  // Tested before the slot is locked, so a refused parent costs nothing and the flag stays
  // available.
  if (parent.api != plugkit::ParentWindow::Api::x11 || parent.handle == 0) return nullptr;
  std::shared_ptr<std::atomic<bool>> flag;
  {
    const std::lock_guard guard(slot_->lock);
    if (!slot_->refresh_flag) return nullptr;
    flag = std::move(*slot_->refresh_flag);
    // Moving the pointer out leaves the optional engaged. The reset is what makes the next open()
    // return null until the window hands the flag back.
    slot_->refresh_flag.reset();
  }
  auto window = std::make_unique<PlaceholderWindow>(slot_, std::move(flag));
  if (!window->open(parent.handle)) return nullptr;  // its destructor hands the flag back
  return window;
}

}  // namespace quarvent
