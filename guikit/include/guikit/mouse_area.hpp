// Mouse area: publishes messages for left presses and releases over its content, for the
// pointer entering and leaving it and for moves over it (position relative to its
// top-left corner), and sets the pointer shape. Events the content captures go no
// further. UI thread.
#pragma once

#include <any>
#include <functional>

#include "guikit/widget.hpp"

namespace guikit {

class MouseArea final : public Widget {
 public:
  explicit MouseArea(AnyElement content);

  template <class M>
  MouseArea&& on_press(M m) && {
    on_press_ = std::any(std::move(m));
    return std::move(*this);
  }
  template <class M>
  MouseArea&& on_release(M m) && {
    on_release_ = std::any(std::move(m));
    return std::move(*this);
  }
  template <class M>
  MouseArea&& on_enter(M m) && {
    on_enter_ = std::any(std::move(m));
    return std::move(*this);
  }
  template <class M>
  MouseArea&& on_exit(M m) && {
    on_exit_ = std::any(std::move(m));
    return std::move(*this);
  }
  // f: Point -> message.
  template <class F>
  MouseArea&& on_move(F f) && {
    on_move_ = [f = std::move(f)](Point p) { return std::any(f(p)); };
    return std::move(*this);
  }
  MouseArea&& interaction(Interaction i) && {
    interaction_ = i;
    return std::move(*this);
  }

  struct State {
    bool hovered = false;
  };

  Sizing size() const override;
  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor, const Rectangle& viewport) const override;
  TreeTag tag() const override;
  TreeState state() const override;
  std::vector<Tree> children() const override;
  void diff(Tree& tree) const override;
  void update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
              const Rectangle& viewport) override;
  Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                const Rectangle& viewport) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Vector translation) override;

 private:
  AnyElement content_;
  std::any on_press_, on_release_, on_enter_, on_exit_;
  std::function<std::any(Point)> on_move_;
  Interaction interaction_ = Interaction::None;
};

inline MouseArea mouse_area(AnyElement content) {
  return MouseArea(std::move(content));
}

}  // namespace guikit
