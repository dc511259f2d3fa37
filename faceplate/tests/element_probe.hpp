// Lays out one element in a window of a given size and draws it offscreen, for tests of
// built views: the layout nodes to measure and the pixels to probe.
#pragma once

#include "guikit/renderer.hpp"
#include "guikit/widget.hpp"

namespace faceplate::testing {

struct DrawnElement {
  guikit::Node node;
  guikit::Image image;
};

inline DrawnElement draw_element(const guikit::AnyElement& element, guikit::Size window,
                                 float device_scale = 1.0f) {
  guikit::Widget& widget = element.widget();
  guikit::Tree tree = guikit::Tree::make(widget);
  guikit::Node node = widget.layout(tree, guikit::Limits({0, 0}, window));
  guikit::Image image = guikit::render_offscreen(window, device_scale, [&](guikit::Renderer& r) {
    widget.draw(tree, r, guikit::DrawStyle{}, guikit::Layout(node), guikit::Cursor::unavailable(),
                {0, 0, window.width, window.height});
  });
  return {std::move(node), std::move(image)};
}

}  // namespace faceplate::testing
