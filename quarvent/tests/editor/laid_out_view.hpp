// The editor's whole view laid out in a window of a given size, flattened to window
// rectangles, for tests that find panels and controls by their place. Test thread.
#pragma once

#include "editor/quarvent_gui.hpp"

#include <vector>

namespace quarvent::editor::testing {

// A laid-out node at its window position, with its children's rectangles.
struct Placed {
  guikit::Rectangle r;
  std::vector<guikit::Rectangle> children;
};

inline void collect(const guikit::Node& node, guikit::Vector offset, std::vector<Placed>& out) {
  const guikit::Rectangle r = node.bounds().translate(offset);
  Placed p{r, {}};
  for (const guikit::Node& c : node.children())
    p.children.push_back(c.bounds().translate({r.x, r.y}));
  out.push_back(p);
  for (const guikit::Node& c : node.children()) collect(c, {r.x, r.y}, out);
}

// Every node of the editor's view laid out in `window`, parents before their children.
inline std::vector<Placed> lay_out(const QuarventGui& gui, guikit::Size window) {
  guikit::Element<EditorMessage> root = scaled_view(gui, window);
  guikit::Tree tree = guikit::Tree::make(root.widget());
  const guikit::Node node = root.widget().layout(tree, guikit::Limits(window, window));
  std::vector<Placed> out;
  collect(node, {}, out);
  return out;
}

}  // namespace quarvent::editor::testing
