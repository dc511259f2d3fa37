/*
 * Draws a grip of six dots, two columns by three rows, in one colour. Its box has a fixed size
 * that size and layout both report, whatever limits come in, and draw places the dots from the top
 * left corner of that box.
 */
#include "faceplate/widgets/grip_dots.hpp"

#include "faceplate/paint.hpp"

namespace faceplate {

namespace {

// The box of a size-12 glyph: 8 wide, 12 high; dots of radius 1 on a 4-pixel grid.
constexpr float k_width = 8.0f;
constexpr float k_height = 12.0f;
constexpr float k_dot_radius = 1.0f;

}  // namespace

guikit::Sizing GripDots::size() const {
  return {guikit::Length::fixed(k_width), guikit::Length::fixed(k_height)};
}

guikit::Node GripDots::layout(guikit::Tree&, const guikit::Limits&) {
  return guikit::Node({k_width, k_height});
}

void GripDots::draw(const guikit::Tree&, guikit::Renderer& renderer, const guikit::DrawStyle&,
                    guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const guikit::Rectangle b = layout.bounds();
  for (int column = 0; column < 2; ++column) {
    for (int row = 0; row < 3; ++row) {
      // Centres lie at x 2 and 6 and at y 2, 6 and 10, which with radius 1 leaves a margin of one
      // pixel on all four sides.
      fill_dot(renderer, b.x + 2.0f + 4.0f * static_cast<float>(column),
               b.y + 2.0f + 4.0f * static_cast<float>(row), k_dot_radius, color_);
    }
  }
}

}  // namespace faceplate
