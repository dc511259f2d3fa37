// Responsive: builds its content during layout from the size it is given, so the view
// can follow the space it gets. UI thread.
#pragma once

#include <functional>

#include "guikit/widget.hpp"

namespace guikit {

class Responsive final : public Widget {
 public:
  // view(size) -> element; called at every layout with the largest size allowed.
  template <class F>
  explicit Responsive(F view)
      : view_([v = std::move(view)](Size s) -> AnyElement { return v(s); }) {}

  Sizing size() const override { return {Length::fill(), Length::fill()}; }
  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor, const Rectangle& viewport) const override;
  std::vector<Tree> children() const override;
  void diff(Tree& tree) const override { tree.children.resize(1); }
  void update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
              const Rectangle& viewport) override;
  Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                const Rectangle& viewport) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Vector translation) override;

 private:
  std::function<AnyElement(Size)> view_;
  AnyElement content_;
};

}  // namespace guikit
