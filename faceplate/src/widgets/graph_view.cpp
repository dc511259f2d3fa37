/*
 * Sizes a graph widget and sets up the clip its contents are painted in. Layout settles each axis
 * on a fixed length or the space on offer, and draw hands the real work to paint inside a clip
 * layer. The free functions derive the inset plot frame and the number of plot columns from sizes
 * in pixels.
 */
#include "faceplate/widgets/graph_view.hpp"

#include <algorithm>
#include <cmath>

#include "guikit/renderer.hpp"
#include "sigwork/dsp/numeric.hpp"

namespace faceplate {

namespace {

// std::clamp is undefined when its bounds are reversed, hence the std::max(min, max). Lengths of
// other kinds fill the axis, or shrink to min where max is infinite.
float resolve(guikit::Length length, float min, float max) {
  if (length.kind() == guikit::Length::Kind::Fixed) {
    return std::clamp(length.pixels(), min, std::max(min, max));
  }
  return std::isfinite(max) ? max : min;
}

}  // namespace

GraphFrame GraphFrame::inset(const guikit::Rectangle& b) noexcept {
  return {b.x + k_graph_inset, b.y + k_graph_inset,
          sigwork::max_or_floor(b.width - 2 * k_graph_inset, 1.0f),
          sigwork::max_or_floor(b.height - 2 * k_graph_inset, 1.0f)};
}

// NaN fails the comparison, so it gives 0 columns just as zero and negative widths do.
int plot_columns(float pw) noexcept {
  return pw > 0 ? sigwork::saturating_trunc<int>(pw) : 0;
}

guikit::Node GraphView::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node({resolve(width, limits.min().width, limits.max().width),
                       resolve(height, limits.min().height, limits.max().height)});
}

void GraphView::draw(const guikit::Tree& tree, guikit::Renderer& renderer,
                     const guikit::DrawStyle& style, guikit::Layout layout, guikit::Cursor cursor,
                     const guikit::Rectangle& viewport) const {
  // The well's lip lies one pixel below the bounds; the clip keeps it.
  const guikit::Rectangle b = layout.bounds();
  renderer.with_layer({b.x, b.y, b.width, b.height + 1.0f},
                      [&] { paint(tree, renderer, style, layout, cursor, viewport); });
}

}  // namespace faceplate
