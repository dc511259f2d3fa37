// The drag grip of a rack row: two columns of three dots in a 12-pixel box, drawn by hand
// because no embedded face has the braille grip glyph. A leaf; UI thread.
#pragma once

#include <guikit/widget.hpp>

namespace faceplate {

class GripDots final : public guikit::Widget {
 public:
  explicit GripDots(guikit::Color color) : color_(color) {}

  guikit::Sizing size() const override;
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;

 private:
  guikit::Color color_;
};

}  // namespace faceplate
