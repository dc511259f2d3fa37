// Label: the text element (content, family and weight, size, line height, alignment,
// colour, optionally a smaller size to fit its width). Shrinks to the shaped text unless
// given lengths. UI thread.
#pragma once

#include <optional>
#include <string>

#include "guikit/font.hpp"
#include "guikit/sized_widget.hpp"

namespace guikit {

class Label final : public SizedWidget<Label> {
 public:
  explicit Label(std::string content) : content_(std::move(content)) {}

  Label&& text_size(float s) && {
    size_ = s;
    return std::move(*this);
  }
  Label&& line_height(LineHeight l) && {
    line_height_ = l;
    return std::move(*this);
  }
  Label&& font(Font f) && {
    font_ = f;
    return std::move(*this);
  }
  Label&& align_x(Alignment a) && {
    align_x_ = a;
    return std::move(*this);
  }
  Label&& align_y(Alignment a) && {
    align_y_ = a;
    return std::move(*this);
  }
  // When the text is wider than the width it is laid out in, it takes the largest smaller
  // size, in half pixels down to `min_size`, at which it fits; the line keeps the height
  // of its own size.
  Label&& fit_width(float min_size) && {
    min_size_ = min_size;
    return std::move(*this);
  }
  // Absent: the inherited text colour.
  Label&& color(Color c) && {
    color_ = c;
    return std::move(*this);
  }

  TreeTag tag() const override;
  TreeState state() const override;
  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor, const Rectangle& viewport) const override;

 private:
  // A label that fits its width: the size its last layout chose, which it is drawn at.
  struct Fitted {
    float size = 0.0f;
  };

  std::string content_;
  float size_ = 16.0f;
  std::optional<float> min_size_;
  LineHeight line_height_;
  Font font_;
  Alignment align_x_ = Alignment::Start;
  Alignment align_y_ = Alignment::Start;
  std::optional<Color> color_;
};

inline Label text(std::string content) {
  return Label(std::move(content));
}

}  // namespace guikit
