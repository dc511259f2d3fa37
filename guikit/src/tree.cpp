#include "guikit/tree.hpp"

#include "guikit/widget.hpp"

namespace guikit {

Tree Tree::make(const Widget& widget) {
  Tree t;
  t.tag = widget.tag();
  t.state = widget.state();
  t.children = widget.children();
  return t;
}

void Tree::diff(const Widget& widget) {
  if (tag == widget.tag()) {
    widget.diff(*this);
  } else {
    // Destroy the old state before the new one is made, so a state that releases a
    // platform resource does so first.
    children.clear();
    state = TreeState();
    *this = make(widget);
  }
}

void Tree::diff_children(std::span<const AnyElement> elements) {
  while (children.size() > elements.size()) children.pop_back();
  for (std::size_t i = 0; i < children.size(); ++i) children[i].diff(elements[i].widget());
  for (std::size_t i = children.size(); i < elements.size(); ++i)
    children.push_back(make(elements[i].widget()));
}

}  // namespace guikit
