/*
 * Holds the arithmetic of layout: narrowing limits, resolving a widget's sizing against them and
 * aligning a box in a space. A widget narrows its limits, measures its content and then calls
 * resolve, which settles each axis on its own.
 */
#include "guikit/layout.hpp"

#include <algorithm>
#include <cmath>

namespace guikit {

namespace {

// The lower bound wins if the bounds cross, a case std::clamp does not allow.
float clamp_to(float v, float lo, float hi) {
  return std::max(lo, std::min(v, hi));
}

float resolve_axis(Length length, float min, float max, float intrinsic) {
  switch (length.kind()) {
    case Length::Kind::Fixed:
      return clamp_to(length.pixels(), min, max);
    case Length::Kind::FillPortion:
      // Filling an unbounded axis would give an infinite size, so the content's size is used
      // there.
      return std::isinf(max) ? clamp_to(intrinsic, min, max) : max;
    case Length::Kind::Shrink:
      break;
  }
  return clamp_to(intrinsic, min, max);
}

}  // namespace

Limits Limits::width(Length length) const {
  // Filling and shrinking lengths depend on the content or the room, so they are left to resolve.
  if (length.kind() != Length::Kind::Fixed) return *this;
  // The request is clamped first: 300 within 0 to 200 makes both bounds 200.
  const float w = clamp_to(length.pixels(), min_.width, max_.width);
  return {{w, min_.height}, {w, max_.height}};
}

Limits Limits::height(Length length) const {
  if (length.kind() != Length::Kind::Fixed) return *this;
  const float h = clamp_to(length.pixels(), min_.height, max_.height);
  return {{min_.width, h}, {max_.width, h}};
}

Limits Limits::max_width(float w) const {
  const float m = clamp_to(w, min_.width, max_.width);
  return {min_, {m, max_.height}};
}

Limits Limits::max_height(float h) const {
  const float m = clamp_to(h, min_.height, max_.height);
  return {min_, {max_.width, m}};
}

Limits Limits::shrink(const Padding& p) const {
  // Padding larger than the room leaves 0, and an infinite maximum stays infinite.
  const auto sub = [](float v, float d) { return std::max(v - d, 0.0f); };
  return {{sub(min_.width, p.horizontal()), sub(min_.height, p.vertical())},
          {sub(max_.width, p.horizontal()), sub(max_.height, p.vertical())}};
}

Size Limits::resolve(Sizing sizing, Size intrinsic) const {
  return {resolve_axis(sizing.width, min_.width, max_.width, intrinsic.width),
          resolve_axis(sizing.height, min_.height, max_.height, intrinsic.height)};
}

float align_offset(Alignment alignment, float inner, float outer) {
  switch (alignment) {
    case Alignment::Start:
      return 0.0f;
    case Alignment::Center:
      // Content of 30 in 100 starts at 35. Larger content gets a negative offset and sticks out
      // equally on both sides.
      return (outer - inner) * 0.5f;
    case Alignment::End:
      return outer - inner;
  }
  return 0.0f;
}

Node& Node::align(Alignment horizontal, Alignment vertical, Size space) {
  // The offset is added to the current position, so a second call moves the box again.
  bounds_.x += align_offset(horizontal, bounds_.width, space.width);
  bounds_.y += align_offset(vertical, bounds_.height, space.height);
  return *this;
}

}  // namespace guikit
