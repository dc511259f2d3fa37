/*
 * Measures and draws a text and, when a minimum size is set, lowers the font size until the text
 * fits the width. Layout stores the chosen size in the tree and draw reads it there, so layout has
 * to run first.
 */
#include "guikit/label.hpp"

#include <algorithm>
#include <cmath>

namespace guikit {

// The tag and the state must test the same condition, since layout and draw fetch Fitted whenever
// a minimum size is set.
TreeTag Label::tag() const {
  return min_size_ ? TreeTag::of<Fitted>() : TreeTag();
}

TreeState Label::state() const {
  return min_size_ ? TreeState::make<Fitted>() : TreeState();
}

Node Label::layout(Tree& tree, const Limits& limits) {
  const Limits sized = limits.width(sizing_.width).height(sizing_.height);
  Size measured = measure_text(content_, font_, size_, line_height_);
  if (!min_size_) return Node(sized.resolve(sizing_, measured));
  float& fitted = tree.get<Fitted>().size;
  // Starting from the full size each time lets the text grow back when there is more room.
  fitted = size_;
  const float room = sized.max().width;
  if (measured.width > room && room > 0) {
    // Widths grow with the size; start from the proportional size and step down from there.
    fitted = std::max(*min_size_, std::floor(2 * size_ * room / measured.width) / 2);
    while (fitted > *min_size_ &&
           measure_text(content_, font_, fitted, line_height_).width > room) {
      fitted = std::max(*min_size_, fitted - 0.5f);
    }
    // Only the width is updated; the height stays that of the full size, matching the line height
    // draw uses.
    measured.width = measure_text(content_, font_, fitted, line_height_).width;
  }
  return Node(sized.resolve(sizing_, measured));
}

void Label::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                 Cursor, const Rectangle& viewport) const {
  const Rectangle b = layout.bounds();
  const LineHeight line = LineHeight::absolute(line_height_.to_pixels(size_));
  const float size = min_size_ ? tree.get<Fitted>().size : size_;
  Text t{content_, b.size(), size, line, font_, align_x_, align_y_};
  // An inner size of 0 turns the offset into an anchor: the near edge, middle or far edge.
  const Point at{b.x + align_offset(align_x_, 0, b.width),
                 b.y + align_offset(align_y_, 0, b.height)};
  renderer.fill_text(t, at, color_.value_or(style.text_color), b.expand(1).intersection(viewport));
}

}  // namespace guikit
