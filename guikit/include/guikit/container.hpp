// Container: one child with padding, lengths, alignment, optional clipping and a style
// (background, border, radii, shadow, text colour). Also the style record itself. UI thread.
#pragma once

#include <optional>

#include "guikit/sized_widget.hpp"

namespace guikit {

struct ContainerStyle {
  std::optional<Color> text_color;  // absent: the content keeps the inherited colour
  Background background;
  Border border;
  Shadow shadow;
  bool snap = true;
};

// Draws a style's quad (background, border, shadow) over `bounds`.
void draw_background(Renderer& renderer, const Rectangle& bounds, const Background& background,
                     const Border& border, const Shadow& shadow, bool snap);

class Container final : public SizedWidget<Container> {
 public:
  explicit Container(AnyElement content);

  Container&& padding(Padding p) && {
    padding_ = p;
    return std::move(*this);
  }
  Container&& max_width(float w) && {
    max_.width = w;
    return std::move(*this);
  }
  Container&& max_height(float h) && {
    max_.height = h;
    return std::move(*this);
  }
  Container&& align_x(Alignment a) && {
    align_x_ = a;
    return std::move(*this);
  }
  Container&& align_y(Alignment a) && {
    align_y_ = a;
    return std::move(*this);
  }
  Container&& center() && {
    align_x_ = align_y_ = Alignment::Center;
    return std::move(*this);
  }
  // Clip the content to the container's bounds.
  Container&& clip(bool on) && {
    clip_ = on;
    return std::move(*this);
  }
  Container&& style(ContainerStyle s) && {
    style_ = std::move(s);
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
  AnyElement content_;
  Padding padding_;
  Size max_{k_unbounded, k_unbounded};
  Alignment align_x_ = Alignment::Start;
  Alignment align_y_ = Alignment::Start;
  bool clip_ = false;
  ContainerStyle style_;
};

inline Container container(AnyElement content) {
  return Container(std::move(content));
}

}  // namespace guikit
