/*
 * Wraps one child widget with padding, alignment, size limits, a background quad and optional
 * clipping. Layout measures the child, adds the padding to find the outer size, and then places
 * the child in the space that remains. Drawing paints the quad first so the child lies on top,
 * while events, operations and overlays are forwarded. These paths use entry 0 of the tree and
 * layout, so the tree must already hold the child's state that children and diff set up.
 */
#include "guikit/container.hpp"

#include "guikit/overlay.hpp"

namespace guikit {

void draw_background(Renderer& renderer, const Rectangle& bounds, const Background& background,
                     const Border& border, const Shadow& shadow, bool snap) {
  const bool has_background = !std::holds_alternative<std::monostate>(background);
  // A border needs both width and opacity to count; when nothing would show, no quad is sent to
  // the renderer.
  const bool has_border = border.width > 0 && border.color.a > 0;
  const bool has_shadow = shadow.color.a > 0;
  if (!has_background && !has_border && !has_shadow) return;
  renderer.fill_quad({bounds, border, shadow, snap}, background);
}

Container::Container(AnyElement content) : content_(std::move(content)) {
  const Sizing s = content_.widget().size();
  sizing_ = {Length::shrink().enclose(s.width), Length::shrink().enclose(s.height)};
}

Node Container::layout(Tree& tree, const Limits& limits) {
  const Limits own = limits.max_width(max_.width)
                         .max_height(max_.height)
                         .width(sizing_.width)
                         .height(sizing_.height);
  const Limits inner = own.shrink(padding_).loose();
  Node content = content_.widget().layout(tree.children[0], inner);
  // The child's size plus padding is what the container asks for: a child 80 wide with 20 of
  // horizontal padding asks for 100. The resolved size may differ, hence the separate space below.
  const Size size = own.resolve(sizing_, {content.size().width + padding_.horizontal(),
                                          content.size().height + padding_.vertical()});
  // Padding larger than the box would give a negative space: 10 wide with 20 of padding becomes 0,
  // not -10.
  const Size space{std::max(size.width - padding_.horizontal(), 0.0f),
                   std::max(size.height - padding_.vertical(), 0.0f)};
  // The offset to the padding corner comes first, and the alignment then works within the space
  // inside the padding.
  content.move_to({padding_.left, padding_.top}).align(align_x_, align_y_, space);
  return Node(size, {std::move(content)});
}

void Container::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                     Cursor cursor, const Rectangle& viewport) const {
  const Rectangle bounds = layout.bounds();
  draw_background(renderer, bounds, style_.background, style_.border, style_.shadow, style_.snap);
  // The container's text colour replaces the inherited one for the whole subtree; when unset, the
  // parent's passes through.
  const DrawStyle inner{style_.text_color.value_or(style.text_color)};
  if (clip_) {
    // An empty overlap skips the child and its layer. Otherwise the child also receives the
    // smaller rectangle as its viewport, so it can tell what is visible.
    const Rectangle clipped = bounds.intersection(viewport);
    if (clipped.width <= 0 || clipped.height <= 0) return;
    renderer.with_layer(clipped, [&] {
      content_.widget().draw(tree.children[0], renderer, inner, layout.child(0), cursor, clipped);
    });
  } else {
    content_.widget().draw(tree.children[0], renderer, inner, layout.child(0), cursor, viewport);
  }
}

std::vector<Tree> Container::children() const {
  std::vector<Tree> t;
  t.push_back(Tree::make(content_.widget()));
  return t;
}

void Container::diff(Tree& tree) const {
  tree.diff_children(std::span(&content_, 1));
}

void Container::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                       const Rectangle& viewport) {
  content_.widget().update(tree.children[0], event, layout.child(0), cursor, shell, viewport);
}

Interaction Container::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                         const Rectangle& viewport) const {
  // Parts of the child that overflow a clipping container are not drawn, so the pointer over them
  // must not show the child's cursor.
  if (clip_ && !cursor.is_over(layout.bounds())) return Interaction::None;
  return content_.widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport);
}

void Container::operate(Tree& tree, Layout layout, Operation& operation) {
  content_.widget().operate(tree.children[0], layout.child(0), operation);
}

std::unique_ptr<Overlay> Container::overlay(Tree& tree, Layout layout, Vector translation) {
  return content_.widget().overlay(tree.children[0], layout.child(0), translation);
}

}  // namespace guikit
