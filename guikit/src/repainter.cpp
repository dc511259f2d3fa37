#include "guikit/repainter.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace guikit {

namespace {

// Stale rectangles are merged past this many (confined frames repeat the same few areas).
constexpr std::size_t k_max_stale = 256;

// The whole device pixels that a logical rectangle touches at `scale`.
PixelRect device_pixels(const Rectangle& r, float scale) {
  const double left = std::floor(r.x * scale), top = std::floor(r.y * scale);
  const double right = std::ceil(r.right() * scale), bottom = std::ceil(r.bottom() * scale);
  if (!std::isfinite(left + top + right + bottom) || right <= left || bottom <= top) return {};
  const auto pixel = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  return {pixel(left), pixel(top), pixel(right) - pixel(left), pixel(bottom) - pixel(top)};
}

}  // namespace

void Repainter::invalidate() {
  valid_ = false;
  previous_.clear();
  stale_.clear();
}

const std::vector<PixelRect>& Repainter::paint(RuntimeCore& runtime, Image& target, float scale,
                                               Color background, Instant now) {
  const int w = target.width(), h = target.height();
  const bool same_target = valid_ && w == width_ && h == height_;
  if (same_target && runtime.redraw_is_partial(now)) {
    std::vector<PixelRect> areas;
    Rectangle box = runtime.redraw_areas().front();
    for (const Rectangle& r : runtime.redraw_areas()) {
      areas.push_back(device_pixels(r, scale));
      const float left = std::min(box.x, r.x), top = std::min(box.y, r.y);
      box = {left, top, std::max(box.right(), r.right()) - left,
             std::max(box.bottom(), r.bottom()) - top};
    }
    damage_ = covering(areas, PixelRect{0, 0, w, h});
    stale_.insert(stale_.end(), damage_.begin(), damage_.end());
    if (stale_.size() > k_max_stale) stale_ = covering(stale_, PixelRect{0, 0, w, h});
    draw_damage(runtime, target, scale, background, box, now);
    return damage_;
  }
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
  if (!same_target) {
    damage_ = {{0, 0, w, h}};
  } else {
    damage_ = DrawRecord::damage(previous_, next);
    if (!stale_.empty()) {
      stale_.insert(stale_.end(), damage_.begin(), damage_.end());
      damage_ = covering(stale_, PixelRect{0, 0, w, h});
    }
  }
  stale_.clear();
  // The same frame again, drawn this time, inside the damage only.
  draw_damage(runtime, target, scale, background, std::nullopt, now);
  previous_ = std::move(next);
  valid_ = true;
  width_ = w;
  height_ = h;
  return damage_;
}

void Repainter::draw_damage(RuntimeCore& runtime, Image& target, float scale, Color background,
                            const std::optional<Rectangle>& unrecorded, Instant now) {
  // A frame the recording pass drew has nothing left to paint when nothing differs; one it
  // did not draw is still run (clipped to nothing), so the runtime takes it as drawn.
  if (damage_.empty() && !unrecorded) return;
  cairo_t* cr = cairo_create(target.surface());
  for (const PixelRect& r : damage_) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  {
    Renderer renderer(cr, scale);
    if (unrecorded)
      runtime.draw(renderer, now, unrecorded);
    else
      runtime.draw_view(renderer);
  }
  cairo_surface_flush(target.surface());
  cairo_destroy(cr);
}

}  // namespace guikit
