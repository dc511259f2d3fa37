// Row and column: children laid out along one axis with spacing and padding; fill
// lengths share the space left by the others by their portions. UI thread.
#pragma once

#include <vector>

#include "guikit/sized_widget.hpp"

namespace guikit {

class Flex final : public SizedWidget<Flex> {
 public:
  enum class Axis : unsigned char { Horizontal, Vertical };

  static Flex row() { return Flex(Axis::Horizontal); }
  static Flex column() { return Flex(Axis::Vertical); }

  Flex&& push(AnyElement child) &&;
  Flex&& spacing(float pixels) && {
    spacing_ = pixels;
    return std::move(*this);
  }
  Flex&& padding(Padding p) && {
    padding_ = p;
    return std::move(*this);
  }
  // Alignment of the children across the axis.
  Flex&& align_items(Alignment a) && {
    align_ = a;
    return std::move(*this);
  }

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
  explicit Flex(Axis axis) : axis_(axis) {}
  Axis axis_;
  std::vector<AnyElement> children_;
  float spacing_ = 0.0f;
  Padding padding_;
  Alignment align_ = Alignment::Start;
};

// A row or column of the given children, in order.
template <class... Children>
Flex row(Children&&... children) {
  Flex f = Flex::row();
  (std::move(f).push(AnyElement(std::forward<Children>(children))), ...);
  return f;
}
template <class... Children>
Flex column(Children&&... children) {
  Flex f = Flex::column();
  (std::move(f).push(AnyElement(std::forward<Children>(children))), ...);
  return f;
}

}  // namespace guikit
