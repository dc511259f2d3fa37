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
  DrawRecord next;
  {
    // The recording pass draws nothing, but its context must have the target's size (it
    // bounds the clip); a surface of its own keeps stray drawing off the target.
    const cairo_rectangle_t extents{0, 0, static_cast<double>(w), static_cast<double>(h)};
    cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* scratch_cr = cairo_create(scratch);
    {
      Renderer recorder(scratch_cr, scale, &next);
      recorder.clear(background);
      runtime.draw(recorder, now);
    }
    cairo_destroy(scratch_cr);
    cairo_surface_destroy(scratch);
  }
  cairo_t* cr = cairo_create(target.surface());
  if (!valid_ || w != width_ || h != height_)
    damage_ = {{0, 0, w, h}};
  else
    damage_ = DrawRecord::damage(previous_, next);
  if (!damage_.empty()) {
    // The same frame again, drawn this time, inside the damage only.
    for (const PixelRect& r : damage_) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    {
      Renderer renderer(cr, scale);
      runtime.draw_view(renderer);
    }
    cairo_surface_flush(target.surface());
  }
  cairo_destroy(cr);
  previous_ = std::move(next);
  valid_ = true;
  width_ = w;
  height_ = h;
  return damage_;
}

}  // namespace guikit
