/*
 * Lays children out one after another along a main axis and passes drawing, events, operations and
 * overlays on to them. Layout measures the children of known main size first, then shares what is
 * left among the filling ones, and only then places them, because both the shares and the
 * alignment depend on the earlier results. Child i, its state in tree.children[i] and its layout
 * node are matched by index alone, so the three sequences must keep the same order.
 */
#include "guikit/flex.hpp"

#include <algorithm>
#include <cmath>

#include "guikit/overlay.hpp"

namespace guikit {

namespace {

// Main and cross components of a size for the flex's axis.
struct Axes {
  bool horizontal;
  float main(Size s) const { return horizontal ? s.width : s.height; }
  float cross(Size s) const { return horizontal ? s.height : s.width; }
  Length main(Sizing s) const { return horizontal ? s.width : s.height; }
  Length cross(Sizing s) const { return horizontal ? s.height : s.width; }
  Size pack(float main, float cross) const {
    return horizontal ? Size{main, cross} : Size{cross, main};
  }
  Point point(float main, float cross) const {
    return horizontal ? Point{main, cross} : Point{cross, main};
  }
};

}  // namespace

// The flex's own sizing is built up from its children's through enclose, so it depends on what was
// pushed. The child's sizing is read before the move gives the child away.
Flex&& Flex::push(AnyElement child) && {
  const Sizing s = child.widget().size();
  sizing_.width = sizing_.width.enclose(s.width);
  sizing_.height = sizing_.height.enclose(s.height);
  children_.push_back(std::move(child));
  return std::move(*this);
}

Node Flex::layout(Tree& tree, const Limits& limits) {
  const Axes ax{axis_ == Axis::Horizontal};
  // A fixed size narrows the limits before the padding comes off, so children are measured against
  // the content box and not the outer one.
  const Limits inner = limits.width(sizing_.width).height(sizing_.height).shrink(padding_);
  const std::size_t n = children_.size();
  // Gaps lie only between children: three children with a spacing of 8 take 16, while one child or
  // none takes 0.
  const float spacing_total = n > 1 ? spacing_ * static_cast<float>(n - 1) : 0.0f;
  const float max_main = ax.main(inner.max());
  const float max_cross = ax.cross(inner.max());
  // A shrinking cross axis takes the largest child's cross size; filling children
  // are then stretched to it.
  const bool cross_shrinks = ax.cross(sizing_).kind() == Length::Kind::Shrink;
  float cross = cross_shrinks ? 0.0f : max_cross;

  std::vector<Node> nodes(n);
  // The gaps count as used from the start, so no child is offered their room.
  float used = spacing_total;
  float portions = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Sizing s = children_[i].widget().size();
    if (ax.main(s).is_fill()) {
      portions += ax.main(s).portion();
      continue;
    }
    // The cross size is not final until the other children are measured, so this child waits for
    // the next pass.
    if (cross_shrinks && ax.cross(s).is_fill()) continue;
    // Each child is offered what the ones before it left. The floor at 0 keeps the limits valid
    // once the children overflow.
    const Limits child(ax.pack(0, 0), ax.pack(std::max(max_main - used, 0.0f), max_cross));
    nodes[i] = children_[i].widget().layout(tree.children[i], child);
    used += ax.main(nodes[i].size());
    if (cross_shrinks) cross = std::max(cross, ax.cross(nodes[i].size()));
  }
  // Cross-filling children of a shrinking flex, with the cross size found so far.
  for (std::size_t i = 0; i < n && cross_shrinks; ++i) {
    const Sizing s = children_[i].widget().size();
    if (ax.main(s).is_fill() || !ax.cross(s).is_fill()) continue;
    // Equal cross minimum and maximum pin the child to the cross size found above.
    const Limits child(ax.pack(0, cross), ax.pack(std::max(max_main - used, 0.0f), cross));
    nodes[i] = children_[i].widget().layout(tree.children[i], child);
    used += ax.main(nodes[i].size());
  }
  // An unbounded main axis has no remainder to share, so filling children get 0 there instead of
  // an infinite size.
  const float remaining = std::isinf(max_main) ? 0.0f : std::max(max_main - used, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const Sizing s = children_[i].widget().size();
    if (!ax.main(s).is_fill()) continue;
    // With 300 left and portions 1 and 2, the shares are 100 and 200. The remainder was fixed
    // before this loop, so a share does not depend on the child's position.
    const float share = portions > 0 ? remaining * ax.main(s).portion() / portions : 0.0f;
    // Only a flex that does not shrink stretches a cross-filling child here; otherwise the child
    // may come out smaller.
    const float cross_min = cross_shrinks || !ax.cross(s).is_fill() ? 0.0f : cross;
    const Limits child(ax.pack(share, cross_min),
                       ax.pack(share, cross_shrinks ? std::max(cross, max_cross) : cross));
    nodes[i] = children_[i].widget().layout(tree.children[i], child);
    used += ax.main(nodes[i].size());
    if (cross_shrinks) cross = std::max(cross, ax.cross(nodes[i].size()));
  }

  const Size intrinsic = ax.pack(used, cross);
  // The outer limits apply to the whole box, so the padding that shrink took off is added back to
  // the content size.
  const Size own = limits.width(sizing_.width)
                       .height(sizing_.height)
                       .resolve(sizing_, {intrinsic.width + padding_.horizontal(),
                                          intrinsic.height + padding_.vertical()});
  // Children are aligned in the final content box, which can differ from the measured cross size
  // once the limits have had their say.
  const float cross_space =
      ax.cross(own) - (ax.horizontal ? padding_.vertical() : padding_.horizontal());
  float pos = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const float c = align_offset(align_, ax.cross(nodes[i].size()), cross_space);
    const Point p = ax.point(pos, c);
    nodes[i].move_to({p.x + padding_.left, p.y + padding_.top});
    pos += ax.main(nodes[i].size()) + spacing_;
  }
  return Node(own, std::move(nodes));
}

void Flex::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                Cursor cursor, const Rectangle& viewport) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const Layout child = layout.child(i);
    // Children wholly outside the viewport are skipped, but the index still advances, so the later
    // ones keep their own state and layout.
    if (!child.bounds().intersects(viewport)) continue;
    children_[i].widget().draw(tree.children[i], renderer, style, child, cursor, viewport);
  }
}

std::vector<Tree> Flex::children() const {
  std::vector<Tree> trees;
  for (const AnyElement& c : children_) trees.push_back(Tree::make(c.widget()));
  return trees;
}

void Flex::diff(Tree& tree) const {
  tree.diff_children(children_);
}

void Flex::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                  const Rectangle& viewport) {
  // The loop does not stop when a child captures the event; a child that cares asks the shell, as
  // MouseArea does.
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i].widget().update(tree.children[i], event, layout.child(i), cursor, shell, viewport);
}

Interaction Flex::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                    const Rectangle& viewport) const {
  Interaction best = Interaction::None;
  for (std::size_t i = 0; i < children_.size(); ++i)
    best = strongest(best, children_[i].widget().mouse_interaction(
                               tree.children[i], layout.child(i), cursor, viewport));
  return best;
}

void Flex::operate(Tree& tree, Layout layout, Operation& operation) {
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i].widget().operate(tree.children[i], layout.child(i), operation);
}

std::unique_ptr<Overlay> Flex::overlay(Tree& tree, Layout layout, Vector translation) {
  std::vector<std::unique_ptr<Overlay>> found;
  // A child with nothing open may return null, as PickList does, and such entries are handed to
  // group_overlays too.
  for (std::size_t i = 0; i < children_.size(); ++i)
    found.push_back(children_[i].widget().overlay(tree.children[i], layout.child(i), translation));
  return group_overlays(std::move(found));
}

}  // namespace guikit
