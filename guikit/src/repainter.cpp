#include "guikit/repainter.hpp"

#include <cairo.h>

namespace guikit {

void Repainter::invalidate() {
  valid_ = false;
  previous_.clear();
}

const std::vector<PixelRect>& Repainter::paint(RuntimeCore& runtime, Image& target, float scale,
                                               Color background, Instant now) {
  const int w = target.width(), h = target.height();
  const cairo_rectangle_t extents{0, 0, static_cast<double>(w), static_cast<double>(h)};
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* cr = cairo_create(recording);
  DrawRecord next;
  {
    Renderer renderer(cr, scale, &next);
    renderer.clear(background);
    runtime.draw(renderer, now);
  }
  cairo_destroy(cr);

  if (!valid_ || w != width_ || h != height_)
    damage_ = {{0, 0, w, h}};
  else
    damage_ = DrawRecord::damage(previous_, next);
  if (!damage_.empty()) {
    cairo_t* out = cairo_create(target.surface());
    for (const PixelRect& r : damage_) cairo_rectangle(out, r.x, r.y, r.width, r.height);
    cairo_clip(out);
    cairo_set_operator(out, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(out, recording, 0, 0);
    cairo_paint(out);
    cairo_destroy(out);
    cairo_surface_flush(target.surface());
  }
  cairo_surface_destroy(recording);
  previous_ = std::move(next);
  valid_ = true;
  width_ = w;
  height_ = h;
  return damage_;
}

}  // namespace guikit
