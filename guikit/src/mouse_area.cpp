/*
 * Wraps one widget and publishes messages when the pointer enters, leaves, moves, presses or
 * releases over it. Size, drawing, operations and overlays come straight from the content, whose
 * size the area takes over. Events reach the content first, and the area acts on presses, releases
 * and moves only if they are still uncaptured. Whether the pointer was inside is kept in the tree,
 * so crossings can be told from one update to the next.
 */
#include "guikit/mouse_area.hpp"

#include "guikit/overlay.hpp"

namespace guikit {

MouseArea::MouseArea(AnyElement content) : content_(std::move(content)) {}

Sizing MouseArea::size() const {
  return content_.widget().size();
}
TreeTag MouseArea::tag() const {
  return TreeTag::of<State>();
}
TreeState MouseArea::state() const {
  return TreeState::make<State>();
}

std::vector<Tree> MouseArea::children() const {
  std::vector<Tree> t;
  t.push_back(Tree::make(content_.widget()));
  return t;
}

void MouseArea::diff(Tree& tree) const {
  // A span of one lets the single child go through the same comparison as a list of children.
  tree.diff_children(std::span(&content_, 1));
}

Node MouseArea::layout(Tree& tree, const Limits& limits) {
  Node content = content_.widget().layout(tree.children[0], limits);
  // The size is read before the node is moved into its parent.
  const Size size = content.size();
  return Node(size, {std::move(content)});
}

void MouseArea::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                     Cursor cursor, const Rectangle& viewport) const {
  content_.widget().draw(tree.children[0], renderer, style, layout.child(0), cursor, viewport);
}

void MouseArea::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                       const Rectangle& viewport) {
  // The content must go first, because the capture test below relies on what it did with the
  // event.
  content_.widget().update(tree.children[0], event, layout.child(0), cursor, shell, viewport);
  State& s = tree.get<State>();
  const Rectangle bounds = layout.bounds();
  const bool over = cursor.is_over(bounds);
  // Compares positions and not event kinds, and runs before the capture test, so entering and
  // leaving are reported even when the content takes the event. Each crossing publishes at most
  // once.
  if (over != s.hovered) {
    s.hovered = over;
    const std::any& m = over ? on_enter_ : on_exit_;
    if (m.has_value()) shell.publish_any(m);
  }
  if (shell.is_event_captured() || !over) return;
  switch (event.kind) {
    case EventKind::CursorMoved:
      // The position is relative to the area's corner: with the area at (100, 50), a pointer at
      // (130, 60) reports (30, 10).
      if (on_move_) shell.publish_any(on_move_(cursor.position() - Vector{bounds.x, bounds.y}));
      break;
    case EventKind::ButtonPressed:
      // The press is captured only if there is a message for it, so an area without one leaves it
      // to others.
      if (event.button == MouseButton::Left && on_press_.has_value()) {
        shell.publish_any(on_press_);
        shell.capture_event();
      }
      break;
    case EventKind::ButtonReleased:
      // Depends only on where the button is released; the press may have begun elsewhere.
      if (event.button == MouseButton::Left && on_release_.has_value()) {
        shell.publish_any(on_release_);
        shell.capture_event();
      }
      break;
    default:
      break;
  }
}

Interaction MouseArea::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                         const Rectangle& viewport) const {
  const Interaction inner =
      content_.widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport);
  // The content's own pointer shape wins, and the area's applies only where the content has none.
  if (inner != Interaction::None) return inner;
  return cursor.is_over(layout.bounds()) ? interaction_ : Interaction::None;
}

void MouseArea::operate(Tree& tree, Layout layout, Operation& operation) {
  content_.widget().operate(tree.children[0], layout.child(0), operation);
}

std::unique_ptr<Overlay> MouseArea::overlay(Tree& tree, Layout layout, Vector translation) {
  return content_.widget().overlay(tree.children[0], layout.child(0), translation);
}

}  // namespace guikit
