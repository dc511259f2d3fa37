// The runtime: drives an application (update, view, subscription) from window events,
// keeps the widget tree across view rebuilds, runs tasks and draws frames. UI thread.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "guikit/overlay.hpp"
#include "guikit/subscription.hpp"
#include "guikit/task.hpp"
#include "guikit/widget.hpp"

namespace guikit {

// What an application gives the runtime.
template <class M>
class Program {
 public:
  virtual ~Program() = default;
  virtual Task<M> update(M message) = 0;
  // Built anew after every update and on every resize, for the window's logical size.
  virtual Element<M> view(Size window) = 0;
  virtual Subscription<M> subscription() { return Subscription<M>::none(); }
  // Asked after updates: whether the view last built is what `view` would build now (nothing
  // it reads has changed since). The runtime then keeps that view, its layout and its tree
  // instead of building anew. The default always builds anew.
  virtual bool view_is_current() { return false; }
};

// The message-type-free part of the runtime.
class RuntimeCore {
 public:
  struct Hooks {
    std::function<std::vector<TaskAction>(std::any&&)> update;
    std::function<AnyElement(Size)> view;
    std::function<std::vector<EventFilter>()> subscription;
    // May be empty: the view is then always built anew after updates.
    std::function<bool()> view_is_current;
  };

  RuntimeCore(Hooks hooks, Size window, const Platform& platform);
  virtual ~RuntimeCore();
  RuntimeCore(const RuntimeCore&) = delete;
  RuntimeCore& operator=(const RuntimeCore&) = delete;

  // Handles one event: overlays, then the view, then the subscriptions; then the
  // application's update for every message, and a view rebuild when there was any.
  void dispatch(Event event);
  // Sends ModifiersChanged when `modifiers` differ from the last ones seen (the window
  // host calls this with the modifier state carried by pointer and key events).
  void sync_modifiers(Modifiers modifiers);

  // Whether a frame should be drawn now (a redraw was requested or is due).
  bool wants_redraw(Instant now) const;
  // Whether the frame due now differs from the last one drawn only inside redraw_areas():
  // widgets asked for those areas alone, and nothing else asked for a frame.
  bool redraw_is_partial(Instant now) const;
  // The areas asked for since the last draw (window logical pixels).
  const std::vector<Rectangle>& redraw_areas() const { return redraw_areas_; }
  // No widget draws farther than this outside its layout bounds (shadows, long value texts),
  // logical pixels; what lies farther from an area drawn alone may be left out of it.
  static constexpr float k_overdraw = 64.0f;

  // Sends RedrawRequested (widgets with timed changes look at the instant), then draws
  // the view and its overlays; with an `area` (window logical pixels) only what is drawn
  // inside it is wanted, and the view's widgets farther than k_overdraw from it are skipped.
  void draw(Renderer& renderer, Instant now, const std::optional<Rectangle>& area = {});
  // Draws the view and its overlays again as the last draw() left them (no RedrawRequested):
  // a second pass over the same frame.
  void draw_view(Renderer& renderer, const std::optional<Rectangle>& area = {});
  Interaction mouse_interaction() const;

  Size window_size() const { return window_; }
  Cursor cursor() const;
  // True once after a widget asked for the keyboard focus.
  bool take_keyboard_focus_request();
  // Runs an operation over the whole tree.
  void operate(Operation& operation);
  const Tree& tree() const { return tree_; }

 private:
  void rebuild();
  void run_actions(std::vector<TaskAction> actions, std::vector<std::any>& queue);
  void process(std::vector<std::any>& queue);
  std::unique_ptr<Overlay> overlay(Node& node);

  Hooks hooks_;
  Size window_;
  Platform platform_;
  AnyElement root_;
  Tree tree_;
  Node root_node_;
  std::vector<EventFilter> filters_;
  Point cursor_position_;
  bool cursor_inside_ = false;
  int buttons_held_ = 0;
  Modifiers modifiers_;
  bool redraw_ = true;
  std::optional<Instant> redraw_at_;
  std::vector<Rectangle> redraw_areas_;
  bool keyboard_focus_request_ = false;
};

template <class M>
class Runtime : public RuntimeCore {
 public:
  Runtime(Program<M>& program, Size window, const Platform& platform)
      : RuntimeCore(hooks(program), window, platform) {}

 private:
  static Hooks hooks(Program<M>& p) {
    return Hooks{[&p](std::any&& m) {
                   return std::move(p.update(std::any_cast<M&&>(std::move(m))).actions());
                 },
                 [&p](Size s) -> AnyElement { return p.view(s); },
                 [&p]() { return std::move(p.subscription().filters()); },
                 [&p]() { return p.view_is_current(); }};
  }
};

}  // namespace guikit
