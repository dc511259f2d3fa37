#include "guikit/label.hpp"

namespace guikit {

Node Label::layout(Tree&, const Limits& limits) {
  const Size measured = measure_text(content_, font_, size_, line_height_);
  return Node(limits.width(sizing_.width).height(sizing_.height).resolve(sizing_, measured));
}

void Label::draw(const Tree&, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor,
                 const Rectangle& viewport) const {
  const Rectangle b = layout.bounds();
  Text t{content_, b.size(), size_, line_height_, font_, align_x_, align_y_};
  const Point at{b.x + align_offset(align_x_, 0, b.width),
                 b.y + align_offset(align_y_, 0, b.height)};
  renderer.fill_text(t, at, color_.value_or(style.text_color), b.expand(1).intersection(viewport));
}

}  // namespace guikit
