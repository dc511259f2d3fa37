// Vertical scrollable: shows a window of a taller child, moved by the wheel (lines or
// pixels) and by dragging the scroller; the offset lives in the tree and survives view
// rebuilds. UI thread.
#pragma once

#include "guikit/sized_widget.hpp"

namespace guikit {

class Scrollable final : public SizedWidget<Scrollable> {
 public:
  explicit Scrollable(AnyElement content);

  // Width of the rail, of the scroller inside it, and the gap between content and rail.
  Scrollable&& scrollbar_width(float w) && {
    rail_width_ = w;
    return std::move(*this);
  }
  Scrollable&& scroller_width(float w) && {
    scroller_width_ = w;
    return std::move(*this);
  }
  Scrollable&& margin(float m) && {
    margin_ = m;
    return std::move(*this);
  }
  Scrollable&& colors(Color rail, Color scroller) && {
    rail_color_ = rail;
    scroller_color_ = scroller;
    return std::move(*this);
  }

  struct State {
    float offset = 0.0f;        // pixels scrolled from the top
    std::optional<float> grab;  // pointer offset inside the scroller while dragged
  };
  // Pixels one wheel line scrolls.
  static constexpr float k_line_pixels = 60.0f;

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
  struct Bars {
    Rectangle content;
    Rectangle rail;
    Rectangle scroller;
    float max_offset = 0.0f;
  };
  Bars bars(const State& s, Layout layout) const;
  AnyElement content_;
  float rail_width_ = 10.0f;
  float scroller_width_ = 10.0f;
  float margin_ = 0.0f;
  Color rail_color_{0, 0, 0, 0.1f};
  Color scroller_color_{0.5f, 0.5f, 0.5f, 0.8f};
};

inline Scrollable scrollable(AnyElement content) {
  return Scrollable(std::move(content));
}

}  // namespace guikit
