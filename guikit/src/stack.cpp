/*
 * Lays widgets over one another in one box. The first layer pushed sets the size, and the later
 * ones are laid out within it. Drawing runs from first to last, so later layers lie on top, while
 * events and pointer shapes are resolved from the top down. Layers, inputs, child trees and layout
 * children share one index, so their order must stay the same throughout.
 */
#include "guikit/stack.hpp"

#include "guikit/overlay.hpp"

namespace guikit {

Stack&& Stack::push(AnyElement layer, Input input) && {
  // Only the bottom layer shapes the stack's own sizing; a filling layer pushed later doesn't make
  // the stack fill.
  if (layers_.empty()) {
    const Sizing s = layer.widget().size();
    sizing_.width = sizing_.width.enclose(s.width);
    sizing_.height = sizing_.height.enclose(s.height);
  }
  layers_.push_back(std::move(layer));
  inputs_.push_back(input);
  return std::move(*this);
}

Node Stack::layout(Tree& tree, const Limits& limits) {
  const Limits own = limits.width(sizing_.width).height(sizing_.height);
  if (layers_.empty()) return Node(own.resolve(sizing_, {}));
  std::vector<Node> nodes;
  // The bottom layer is measured against the stack's own limits, since the final size isn't known
  // until it has one.
  nodes.push_back(layers_[0].widget().layout(tree.children[0], own));
  const Size size = own.resolve(sizing_, nodes[0].size());
  // The minimum of zero lets an upper layer be smaller than the stack, and the maximum keeps it
  // from asking for more than the bottom layer settled.
  const Limits rest({0, 0}, size);
  for (std::size_t i = 1; i < layers_.size(); ++i)
    nodes.push_back(layers_[i].widget().layout(tree.children[i], rest));
  return Node(size, std::move(nodes));
}

void Stack::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                 Cursor cursor, const Rectangle& viewport) const {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    layers_[i].widget().draw(tree.children[i], renderer, style, layout.child(i), cursor, viewport);
}

std::vector<Tree> Stack::children() const {
  std::vector<Tree> trees;
  for (const AnyElement& l : layers_) trees.push_back(Tree::make(l.widget()));
  return trees;
}

void Stack::diff(Tree& tree) const {
  tree.diff_children(layers_);
}

void Stack::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                   const Rectangle& viewport) {
  // Top layer first; a layer that takes input and shows a pointer shape covers the
  // pointer for the layers below it.
  Cursor c = cursor;
  // The index is unsigned, so it is tested before it is lowered: with 3 layers the body sees 2, 1,
  // 0 and then stops.
  for (std::size_t i = layers_.size(); i-- > 0;) {
    // Skipped for events and pointer shapes alone; such a layer is still drawn, operated on and
    // asked for overlays.
    if (inputs_[i] == Input::Ignores) continue;
    Widget& w = layers_[i].widget();
    w.update(tree.children[i], event, layout.child(i), c, shell, viewport);
    if (shell.is_event_captured()) break;
    // Layer 0 has nothing below it to cover, so its pointer shape needn't be asked for.
    if (i > 0 &&
        w.mouse_interaction(tree.children[i], layout.child(i), c, viewport) != Interaction::None)
      c = Cursor::unavailable();
  }
}

Interaction Stack::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                     const Rectangle& viewport) const {
  for (std::size_t i = layers_.size(); i-- > 0;) {
    if (inputs_[i] == Input::Ignores) continue;
    const Interaction it =
        layers_[i].widget().mouse_interaction(tree.children[i], layout.child(i), cursor, viewport);
    // None means that the layer leaves the pointer to those below, the same test by which update
    // hides the cursor from them.
    if (it != Interaction::None) return it;
  }
  return Interaction::None;
}

void Stack::operate(Tree& tree, Layout layout, Operation& operation) {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    layers_[i].widget().operate(tree.children[i], layout.child(i), operation);
}

std::unique_ptr<Overlay> Stack::overlay(Tree& tree, Layout layout, Vector translation) {
  std::vector<std::unique_ptr<Overlay>> found;
  for (std::size_t i = 0; i < layers_.size(); ++i)
    found.push_back(layers_[i].widget().overlay(tree.children[i], layout.child(i), translation));
  return group_overlays(std::move(found));
}

}  // namespace guikit
