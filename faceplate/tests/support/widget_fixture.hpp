// The fixture of the widget tests: one element built at a UI scale and laid out at given
// bounds in a test runtime, scripted input (pointer, modifiers, finger, wheel), the
// messages it published and whether it captured each event, a cursor control whose
// position query can fail, and offscreen frames, also as the window shows them (drawn only
// when one is due). ParamMessages are also applied to a recording GUI context, as the
// editor's update does, so a control sees its own edits. Test thread.
#pragma once

#include "faceplate/param_message.hpp"
#include "faceplate/ui_scale.hpp"
#include "harness.hpp"
#include "placed_widget.hpp"
#include "presets/recording_gui_context.hpp"

#include <guikit/space.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace faceplate::testing {

template <class M = ParamMessage>
class WidgetFixture {
 public:
  using Build = std::function<guikit::Element<M>()>;

  // `build` makes the element anew at every view pass (as the editor's view does).
  WidgetFixture(Build build, guikit::Rectangle bounds, float ui_scale = 1.0f,
                guikit::Size window = {400, 300})
      : program_(*this),
        build_(std::move(build)),
        bounds_(bounds),
        ui_scale_(ui_scale),
        harness_(program_, window) {}

  // Pointer input. A move inside the window makes the pointer available to widgets;
  // `leave` makes it unavailable (while no button is held).
  void move(float x, float y) { dispatch(guikit::Event::cursor_moved({x, y})); }
  void leave() { dispatch(guikit::Event::simple(guikit::EventKind::CursorLeft)); }
  void press(float x, float y) {
    move(x, y);
    press();
  }
  void press(guikit::MouseButton button = guikit::MouseButton::Left) {
    dispatch(guikit::Event::button_pressed(button));
  }
  void release(guikit::MouseButton button = guikit::MouseButton::Left) {
    dispatch(guikit::Event::button_released(button));
  }
  void click(float x, float y) {
    press(x, y);
    release();
  }
  // The modifier keys now held (widgets learn them from ModifiersChanged, as in a window).
  void hold(guikit::Modifiers modifiers) { harness_.runtime.sync_modifiers(modifiers); }
  void wheel_lines(float y, float x = 0.0f) {
    dispatch(guikit::Event::wheel({guikit::ScrollDelta::Unit::Lines, x, y}));
  }
  void wheel_pixels(float y, float x = 0.0f) {
    dispatch(guikit::Event::wheel({guikit::ScrollDelta::Unit::Pixels, x, y}));
  }
  void finger_press(float x, float y, guikit::FingerId id = 1) {
    dispatch(guikit::Event::finger_pressed(id, {x, y}));
  }
  void finger_move(float x, float y, guikit::FingerId id = 1) {
    dispatch(guikit::Event::finger_moved(id, {x, y}));
  }
  void finger_lift(float x, float y, guikit::FingerId id = 1) {
    dispatch(guikit::Event::finger_lifted(id, {x, y}));
  }
  void finger_lose(float x, float y, guikit::FingerId id = 1) {
    dispatch(guikit::Event::finger_lost(id, {x, y}));
  }
  void dispatch(guikit::Event event) { harness_.runtime.dispatch(std::move(event)); }

  // Takes the element out of the view, destroying its tree state (a control removed in
  // mid-drag).
  void remove_element() {
    shown_ = false;
    rebuild();
  }
  // Builds the view anew without any message (as a window resize does).
  void rebuild() {
    const guikit::Size w = harness_.runtime.window_size();
    harness_.runtime.dispatch(guikit::Event::window_resized({w.width, w.height + 1}));
    harness_.runtime.dispatch(guikit::Event::window_resized(w));
  }

  // Everything published since the fixture started or the last take.
  const std::vector<M>& messages() const { return messages_; }
  std::vector<M> take_messages() { return std::exchange(messages_, {}); }
  // Whether the element captured the last event dispatched.
  bool captured() const { return last_status_ == guikit::EventStatus::Captured; }
  guikit::Interaction interaction() const { return harness_.runtime.mouse_interaction(); }
  // Where the element was laid out (window logical pixels).
  guikit::Rectangle element_bounds() const { return *laid_out_; }

  // A frame of the whole window at `device_scale` physical pixels per logical pixel.
  guikit::Image render(float device_scale = 1.0f) { return harness_.render(device_scale); }
  // The window's pixels as it shows them: as the window host paints, a new frame is drawn
  // only when the runtime has one due; otherwise the last one stays on screen.
  const guikit::Image& shown() {
    if (!screen_ || harness_.runtime.wants_redraw(harness_.clock.now())) {
      screen_.reset();
      screen_.emplace(render());
    }
    return *screen_;
  }

  // The platform's cursor: counts hides, shows and warps; `refuse_screen_point` and
  // `refuse_hide` make its calls fail.
  guikit::CountingCursor& cursor() { return harness_.cursor_control; }
  guikit::testing::ManualClock& clock() { return harness_.clock; }
  // Every gesture call the applied ParamMessages made.
  sigwork::testing::RecordingGuiContext context;

 private:
  class Host final : public guikit::Program<M> {
   public:
    explicit Host(WidgetFixture& fixture) : fixture_(fixture) {}
    guikit::Task<M> update(M message) override {
      fixture_.receive(std::move(message));
      return guikit::Task<M>::none();
    }
    guikit::Element<M> view(guikit::Size) override { return fixture_.view(); }
    guikit::Subscription<M> subscription() override {
      return guikit::Subscription<M>::listen_with(
          [this](const guikit::Event&, guikit::EventStatus status) -> std::optional<M> {
            fixture_.last_status_ = status;
            return std::nullopt;
          });
    }

   private:
    WidgetFixture& fixture_;
  };

  void receive(M message) {
    if constexpr (std::is_same_v<M, ParamMessage>) apply_param_message(context, message);
    messages_.push_back(std::move(message));
  }
  guikit::Element<M> view() {
    guikit::AnyElement child =
        shown_ ? guikit::AnyElement(build_element())
               : guikit::AnyElement(guikit::Space(guikit::Length::fill(), guikit::Length::fill()));
    return guikit::Element<M>(std::make_unique<PlacedWidget>(std::move(child), bounds_, laid_out_));
  }
  // The element as the editor's view builds it, at the fixture's UI scale.
  guikit::Element<M> build_element() const {
    const ScopedUiScale scale(ui_scale_);
    return build_();
  }

  Host program_;
  Build build_;
  guikit::Rectangle bounds_;
  float ui_scale_ = 1.0f;
  bool shown_ = true;
  std::shared_ptr<guikit::Rectangle> laid_out_ = std::make_shared<guikit::Rectangle>();
  std::vector<M> messages_;
  guikit::EventStatus last_status_ = guikit::EventStatus::Ignored;
  guikit::testing::Harness<M> harness_;
  std::optional<guikit::Image> screen_;
};

}  // namespace faceplate::testing
