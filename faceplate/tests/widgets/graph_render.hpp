// Draws one graph view offscreen as the runtime would: a tree kept across redraws (so a view
// can be rebuilt with new fields over the same state), the view laid out at given bounds,
// and a sentinel square drawn after it in the window's bottom-right corner, which shows
// whether the view left the rest of the frame drawable. Test thread.
#pragma once

#include <memory>
#include <optional>

#include "faceplate/paint.hpp"
#include "guikit/renderer.hpp"
#include "guikit/widget.hpp"
#include "paint_probe.hpp"

namespace faceplate::testing {

inline constexpr guikit::Color k_sentinel{0.0f, 1.0f, 0.0f, 1.0f};

class GraphRender {
 public:
  explicit GraphRender(guikit::Rectangle bounds, guikit::Size window = {400, 300})
      : bounds_(bounds), window_(window) {}

  // Draws `view` over the kept tree (made by the first view drawn), sending it the frame's
  // RedrawRequested at `now` first, as the runtime does.
  guikit::Image draw(guikit::Widget& view, float device_scale = 1.0f,
                     guikit::Instant now = guikit::Instant{} + std::chrono::hours(1)) {
    if (!tree_) {
      tree_ = guikit::Tree::make(view);
    } else {
      tree_->diff(view);
    }
    guikit::Node node = view.layout(*tree_, guikit::Limits({0, 0}, bounds_.size()));
    node.move_to(bounds_.position());
    std::vector<std::any> messages;
    guikit::Platform platform;
    guikit::Shell shell(messages, platform, now);
    view.update(*tree_, guikit::Event::redraw_requested(now), guikit::Layout(node),
                guikit::Cursor::unavailable(), shell, viewport());
    return guikit::render_offscreen(window_, device_scale, [&](guikit::Renderer& r) {
      view.draw(*tree_, r, guikit::DrawStyle{}, guikit::Layout(node), guikit::Cursor::unavailable(),
                viewport());
      fill_rect(r, sentinel(), k_sentinel);
    });
  }

  guikit::Tree& tree() { return *tree_; }
  guikit::Rectangle sentinel() const { return {window_.width - 4, window_.height - 4, 4, 4}; }
  guikit::Rectangle viewport() const { return {0, 0, window_.width, window_.height}; }

 private:
  guikit::Rectangle bounds_;
  guikit::Size window_;
  std::optional<guikit::Tree> tree_;
};

// Whether the sentinel came out: the frame survived whatever the view drew.
inline bool sentinel_drawn(const GraphRender& render, const guikit::Image& image, float scale) {
  const guikit::Rectangle s = render.sentinel();
  const guikit::Color c = pixel_at(image, scale, s.x + 2, s.y + 2);
  return c.g > 0.99f && c.r < 0.01f && c.a > 0.99f;
}

// Summed alpha outside `inside` (logical pixels), the sentinel excluded.
inline float ink_outside(const guikit::Image& image, float scale, guikit::Rectangle inside,
                         guikit::Rectangle sentinel) {
  float sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const guikit::Point p{(static_cast<float>(x) + 0.5f) / scale,
                            (static_cast<float>(y) + 0.5f) / scale};
      if (inside.contains(p) || sentinel.contains(p)) continue;
      sum += image.pixel(x, y).a;
    }
  }
  return sum / (scale * scale);
}

}  // namespace faceplate::testing
