/*
 * Acts as a root widget that fills the window and holds one element at fixed bounds. Apart from
 * size and layout, each call is passed on to that element with the first child tree and the first
 * child layout. Those indexes hold because children() makes exactly one tree and layout() returns
 * a node with exactly one child; changing either means changing every forwarding method.
 */
#include "placed_widget.hpp"

#include <guikit/overlay.hpp>

#include <span>

namespace faceplate::testing {

PlacedWidget::PlacedWidget(guikit::AnyElement child, guikit::Rectangle bounds,
                           std::shared_ptr<guikit::Rectangle> laid_out)
    : child_(std::move(child)), bounds_(bounds), laid_out_(std::move(laid_out)) {}

guikit::Sizing PlacedWidget::size() const {
  return {guikit::Length::fill(), guikit::Length::fill()};
}

// The minimum is zero, so an element smaller than the bounds keeps its own size, and that real
// size is what gets reported. laid_out_ is written without a check and must not be null.
guikit::Node PlacedWidget::layout(guikit::Tree& tree, const guikit::Limits& limits) {
  // The element may take up to the bounds, as from a parent cell of that size.
  guikit::Node child =
      child_.widget().layout(tree.children[0], guikit::Limits({0, 0}, bounds_.size()));
  // Must come before the bounds are recorded, or the reported position would lack the offset.
  child.move_to(bounds_.position());
  *laid_out_ = child.bounds();
  // The root takes the full space offered, whatever the element's size. The child is moved from
  // here, so its bounds have to be read earlier.
  return guikit::Node(limits.max(), {std::move(child)});
}

void PlacedWidget::draw(const guikit::Tree& tree, guikit::Renderer& renderer,
                        const guikit::DrawStyle& style, guikit::Layout layout,
                        guikit::Cursor cursor, const guikit::Rectangle& viewport) const {
  child_.widget().draw(tree.children[0], renderer, style, layout.child(0), cursor, viewport);
}

std::vector<guikit::Tree> PlacedWidget::children() const {
  std::vector<guikit::Tree> trees;
  trees.push_back(guikit::Tree::make(child_.widget()));
  return trees;
}

void PlacedWidget::diff(guikit::Tree& tree) const {
  // Views the single element as a list of one, so it is matched against its old state the way a
  // container's children are.
  tree.diff_children(std::span(&child_, 1));
}

void PlacedWidget::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                          guikit::Cursor cursor, guikit::Shell& shell,
                          const guikit::Rectangle& viewport) {
  child_.widget().update(tree.children[0], event, layout.child(0), cursor, shell, viewport);
}

guikit::Interaction PlacedWidget::mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                                    guikit::Cursor cursor,
                                                    const guikit::Rectangle& viewport) const {
  return child_.widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport);
}

void PlacedWidget::operate(guikit::Tree& tree, guikit::Layout layout,
                           guikit::Operation& operation) {
  child_.widget().operate(tree.children[0], layout.child(0), operation);
}

std::unique_ptr<guikit::Overlay> PlacedWidget::overlay(guikit::Tree& tree, guikit::Layout layout,
                                                       guikit::Vector translation) {
  return child_.widget().overlay(tree.children[0], layout.child(0), translation);
}

}  // namespace faceplate::testing
