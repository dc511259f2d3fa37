// The common base of the effect graph views: a leaf widget of a given width and height,
// laid out against its parent's limits, drawn clipped to its bounds, and the plot frame
// inset 8 logical pixels into its bounds. UI thread.
#pragma once

#include "guikit/widget.hpp"

namespace faceplate {

// The inset of the plot inside a graph view's bounds, in logical pixels; it does not
// follow the UI scale.
inline constexpr float k_graph_inset = 8.0f;

// The plot area of a graph view: origin (x0, y0), width pw and height ph (each at least 1).
struct GraphFrame {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float pw = 1.0f;
  float ph = 1.0f;

  static GraphFrame inset(const guikit::Rectangle& bounds) noexcept;
  float right() const noexcept { return x0 + pw; }
  float bottom() const noexcept { return y0 + ph; }
};

// Whole pixel columns in a plot of width `pw`: pw truncated, 0 when not positive or NaN.
int plot_columns(float pw) noexcept;

class GraphView : public guikit::Widget {
 public:
  guikit::Length width = guikit::Length::fill();
  guikit::Length height = guikit::Length::fill();

  guikit::Sizing size() const override { return {width, height}; }
  // A leaf node: fixed lengths clamped to the limits, fill and shrink lengths taking the
  // limits' maximum (their minimum when the maximum is unbounded).
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  // Paints the view inside a layer clipped to its bounds (and the well's lip just below
  // them), so that nothing it paints (a trace beyond its axis, a handle's ring at the plot's
  // edge) reaches its neighbours.
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const final;

 protected:
  virtual void paint(const guikit::Tree& tree, guikit::Renderer& renderer,
                     const guikit::DrawStyle& style, guikit::Layout layout, guikit::Cursor cursor,
                     const guikit::Rectangle& viewport) const = 0;
};

}  // namespace faceplate
