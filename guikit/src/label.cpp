#include "guikit/label.hpp"

#include <algorithm>
#include <cmath>

namespace guikit {

Node Label::layout(Tree&, const Limits& limits) {
  const Limits sized = limits.width(sizing_.width).height(sizing_.height);
  Size measured = measure_text(content_, font_, size_, line_height_);
  fitted_size_ = size_;
  const float room = sized.max().width;
  if (min_size_ && measured.width > room && room > 0) {
    // Widths grow with the size; start from the proportional size and step down from there.
    fitted_size_ = std::max(*min_size_, std::floor(2 * size_ * room / measured.width) / 2);
    while (fitted_size_ > *min_size_ &&
           measure_text(content_, font_, fitted_size_, line_height_).width > room) {
      fitted_size_ = std::max(*min_size_, fitted_size_ - 0.5f);
    }
    measured.width = measure_text(content_, font_, fitted_size_, line_height_).width;
  }
  return Node(sized.resolve(sizing_, measured));
}

void Label::draw(const Tree&, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor,
                 const Rectangle& viewport) const {
  const Rectangle b = layout.bounds();
  const LineHeight line = LineHeight::absolute(line_height_.to_pixels(size_));
  Text t{content_, b.size(), fitted_size_, line, font_, align_x_, align_y_};
  const Point at{b.x + align_offset(align_x_, 0, b.width),
                 b.y + align_offset(align_y_, 0, b.height)};
  renderer.fill_text(t, at, color_.value_or(style.text_color), b.expand(1).intersection(viewport));
}

}  // namespace guikit
