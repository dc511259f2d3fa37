// Layout: lengths (fill, fill portion, shrink, fixed), limits handed down by parents,
// the node tree a layout pass produces and the positioned view of it. UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "guikit/geometry.hpp"

namespace guikit {

inline constexpr float k_unbounded = std::numeric_limits<float>::infinity();

class Length {
 public:
  enum class Kind : std::uint8_t { Shrink, FillPortion, Fixed };

  static constexpr Length shrink() { return {Kind::Shrink, 0.0f}; }
  static constexpr Length fill() { return {Kind::FillPortion, 1.0f}; }
  static constexpr Length fill_portion(std::uint16_t portion) {
    return {Kind::FillPortion, static_cast<float>(portion)};
  }
  static constexpr Length fixed(float pixels) { return {Kind::Fixed, pixels}; }

  constexpr Length() = default;
  Kind kind() const { return kind_; }
  // Fill portion of a fill length, 0 for the others.
  float portion() const { return kind_ == Kind::FillPortion ? value_ : 0.0f; }
  float pixels() const { return kind_ == Kind::Fixed ? value_ : 0.0f; }
  bool is_fill() const { return kind_ == Kind::FillPortion; }
  // A shrinking container takes on a filling child's length.
  Length enclose(Length child) const {
    return kind_ == Kind::Shrink && child.is_fill() ? child : *this;
  }
  friend constexpr bool operator==(Length, Length) = default;

 private:
  constexpr Length(Kind kind, float value) : kind_(kind), value_(value) {}
  Kind kind_ = Kind::Shrink;
  float value_ = 0.0f;
};

struct Sizing {
  Length width;
  Length height;
};

enum class Alignment : std::uint8_t { Start, Center, End };

// Minimum and maximum size a child may take.
class Limits {
 public:
  Limits() = default;
  Limits(Size min, Size max) : min_(min), max_(max) {}
  static Limits none() { return {{0, 0}, {k_unbounded, k_unbounded}}; }

  Size min() const { return min_; }
  Size max() const { return max_; }

  Limits width(Length length) const;
  Limits height(Length length) const;
  Limits max_width(float w) const;
  Limits max_height(float h) const;
  Limits shrink(const Padding& padding) const;
  Limits loose() const { return {{0, 0}, max_}; }
  // The size a widget of these lengths takes: fill takes the maximum (the intrinsic
  // size when the maximum is unbounded), fixed its pixels, shrink the intrinsic size;
  // each clamped to the limits.
  Size resolve(Sizing sizing, Size intrinsic) const;

 private:
  Size min_;
  Size max_{k_unbounded, k_unbounded};
};

// One laid-out box; bounds are relative to the parent's node.
class Node {
 public:
  Node() = default;
  explicit Node(Size size) : bounds_{0, 0, size.width, size.height} {}
  Node(Size size, std::vector<Node> children)
      : bounds_{0, 0, size.width, size.height}, children_(std::move(children)) {}

  Size size() const { return bounds_.size(); }
  const Rectangle& bounds() const { return bounds_; }
  const std::vector<Node>& children() const { return children_; }
  std::vector<Node>& children() { return children_; }

  Node& move_to(Point p) {
    bounds_.x = p.x;
    bounds_.y = p.y;
    return *this;
  }
  // Places this node inside a box of the given size by the two alignments.
  Node& align(Alignment horizontal, Alignment vertical, Size space);

 private:
  Rectangle bounds_;
  std::vector<Node> children_;
};

// A node seen at its absolute position in the window.
class Layout {
 public:
  explicit Layout(const Node& node, Vector offset = {}) : node_(&node), offset_(offset) {}
  Rectangle bounds() const { return node_->bounds().translate(offset_); }
  std::size_t child_count() const { return node_->children().size(); }
  Layout child(std::size_t i) const {
    const Rectangle b = bounds();
    return Layout(node_->children()[i], {b.x, b.y});
  }
  const Node& node() const { return *node_; }

 private:
  const Node* node_;
  Vector offset_;
};

// Offset of a box of size inner placed in a space of size outer by the alignment.
float align_offset(Alignment alignment, float inner, float outer);

}  // namespace guikit
