// Stack: layers drawn over each other in order, all laid out in the same space (the
// first layer sets the size). A layer may take no pointer input, so what lies below
// keeps receiving presses and hover. UI thread.
#pragma once

#include <vector>

#include "guikit/sized_widget.hpp"

namespace guikit {

class Stack final : public SizedWidget<Stack> {
 public:
  enum class Input : unsigned char { Takes, Ignores };

  Stack() = default;
  Stack&& push(AnyElement layer, Input input = Input::Takes) &&;

  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor, const Rectangle& viewport) const override;
  std::vector<Tree> children() const override;
  void diff(Tree& tree) const override;
  void update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
              const Rectangle& viewport) override;
  Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                const Rectangle& viewport) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Vector translation) override;

 private:
  std::vector<AnyElement> layers_;
  std::vector<Input> inputs_;
};

}  // namespace guikit
