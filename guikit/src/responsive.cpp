/*
 * Chooses its content by the size it is given: each layout resolves that size, asks view_ for a
 * matching element and lays it out. The other methods pass their calls on to that element with the
 * first child tree and the first child layout. They rely on a layout having run, and do nothing
 * while the content is empty.
 */
#include "guikit/responsive.hpp"

#include "guikit/overlay.hpp"

namespace guikit {

std::vector<Tree> Responsive::children() const {
  // One blank tree holds the place of the content, which is unknown until layout.
  std::vector<Tree> t(1);
  return t;
}

Node Responsive::layout(Tree& tree, const Limits& limits) {
  const Size size = limits.resolve(Responsive::size(), {});
  content_ = view_(size);
  if (tree.children.empty()) tree.children.emplace_back();
  // The new content must be matched to the tree before its layout uses that tree.
  tree.children[0].diff(content_.widget());
  // The minimum is zero, so the content may be smaller than the widget's own node.
  Node content = content_.widget().layout(tree.children[0], Limits({0, 0}, size));
  return Node(size, {std::move(content)});
}

void Responsive::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                      Cursor cursor, const Rectangle& viewport) const {
  if (!content_.empty())
    content_.widget().draw(tree.children[0], renderer, style, layout.child(0), cursor, viewport);
}

void Responsive::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                        const Rectangle& viewport) {
  if (!content_.empty())
    content_.widget().update(tree.children[0], event, layout.child(0), cursor, shell, viewport);
}

Interaction Responsive::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                          const Rectangle& viewport) const {
  if (content_.empty()) return Interaction::None;
  return content_.widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport);
}

void Responsive::operate(Tree& tree, Layout layout, Operation& operation) {
  if (!content_.empty()) content_.widget().operate(tree.children[0], layout.child(0), operation);
}

std::unique_ptr<Overlay> Responsive::overlay(Tree& tree, Layout layout, Vector translation) {
  if (content_.empty()) return nullptr;
  return content_.widget().overlay(tree.children[0], layout.child(0), translation);
}

}  // namespace guikit
