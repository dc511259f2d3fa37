/*
 * Collects path operations and replays them into Cairo to fill and stroke, either straight into a
 * renderer's context or into an image kept by a cache. Fills and strokes trace the path, fit the
 * background to its extents, and then paint or, when a draw record is present, add a key to the
 * record and paint nothing. A frame saves the context state when built and restores it when
 * destroyed, so its transform and clip end with it. For a cached image, begin creates the surface
 * and its frame, and finish flushes the drawing while that frame is alive.
 */
#include "guikit/canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "cairo_paint.hpp"
#include "draw_key.hpp"
#include "guikit/layout.hpp"

namespace guikit {

Path& Path::move_to(Point p) {
  ops_.push_back({Op::Kind::Move, p.x, p.y, 0, 0, 0});
  return *this;
}
Path& Path::line_to(Point p) {
  ops_.push_back({Op::Kind::Line, p.x, p.y, 0, 0, 0});
  return *this;
}
Path& Path::arc(Point c, float radius, float a0, float a1) {
  ops_.push_back({Op::Kind::Arc, c.x, c.y, radius, a0, a1});
  return *this;
}
Path& Path::circle(Point c, float radius) {
  // Starts at the arc's own first point; without this move Cairo would draw a line from the
  // previous point to the circle.
  move_to({c.x + radius, c.y});
  arc(c, radius, 0.0f, 6.28318531f);
  return close();
}
Path& Path::rectangle(const Rectangle& r) {
  return move_to(r.position())
      .line_to({r.right(), r.y})
      .line_to({r.right(), r.bottom()})
      .line_to({r.x, r.bottom()})
      .close();
}
Path& Path::close() {
  ops_.push_back({Op::Kind::Close, 0, 0, 0, 0, 0});
  return *this;
}

// The bounds shift the origin but do not clip. With an origin that is not finite the shift is
// skipped and fills, strokes and text return early, as they would land in the wrong place.
Frame::Frame(Renderer& renderer, const Rectangle& bounds)
    : cr_(renderer.context()),
      scale_(renderer.scale()),
      size_(bounds.size()),
      record_(renderer.record()),
      usable_(all_finite({bounds.x, bounds.y})) {
  cairo_save(cr_);
  if (usable_) cairo_translate(cr_, bounds.x, bounds.y);
}

// Takes over the context, which the destructor destroys. Scaling here lets callers draw in logical
// units.
Frame::Frame(cairo_t* context, float scale, Size size)
    : cr_(context), scale_(scale), size_(size), owns_context_(true) {
  cairo_save(cr_);
  cairo_scale(cr_, scale, scale);
}

Frame::~Frame() {
  cairo_restore(cr_);
  if (owns_context_) cairo_destroy(cr_);
}

// Every push needs its pop before the frame ends: the destructor restores one level only, so a
// leftover push would leave the frame's own state on a shared context.
void Frame::push() {
  cairo_save(cr_);
}
void Frame::pop() {
  cairo_restore(cr_);
}
void Frame::translate(Vector v) {
  if (all_finite({v.x, v.y})) cairo_translate(cr_, v.x, v.y);
}
void Frame::clip(const Rectangle& r) {
  if (!is_finite(r)) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  // Intersects with the current clip, so a frame's clip can only shrink until a pop brings back
  // the wider one.
  cairo_clip(cr_);
}

void Frame::trace(const Path& path) {
  cairo_new_path(cr_);
  // An operation with a number that is not finite is left out, and the path goes on
  // from the next good point without a line across the gap.
  bool broken = false;
  for (const Path::Op& op : path.ops()) {
    // Unused operands are stored as 0, so testing all five does not reject an operation for a
    // value it lacks.
    if (!all_finite({op.a, op.b, op.c, op.d, op.e})) {
      broken = true;
      continue;
    }
    switch (op.kind) {
      case Path::Op::Kind::Move:
        cairo_move_to(cr_, op.a, op.b);
        break;
      case Path::Op::Kind::Line:
        if (broken)
          cairo_move_to(cr_, op.a, op.b);
        else
          cairo_line_to(cr_, op.a, op.b);
        break;
      case Path::Op::Kind::Arc:
        // The angle order picks the direction. Cairo's plain arc would raise a smaller end angle
        // by full turns and sweep the other way round.
        if (op.e >= op.d)
          cairo_arc(cr_, op.a, op.b, op.c, op.d, op.e);
        else
          cairo_arc_negative(cr_, op.a, op.b, op.c, op.d, op.e);
        break;
      case Path::Op::Kind::Close:
        cairo_close_path(cr_);
        break;
    }
    broken = false;
  }
}

void Frame::set_source(const Background& style, const Rectangle& box) {
  guikit::set_source(cr_, style, box);
}

void Frame::fill(const Path& path, const Background& style, FillRule rule) {
  if (!usable_) return;
  trace(path);
  double x1, y1, x2, y2;
  // Read in user space before painting, because a gradient runs over the path's own box.
  cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
  if (!guikit::set_source(cr_, style, {float(x1), float(y1), float(x2 - x1), float(y2 - y1)}))
    return;
  if (record_) {
    DrawKey('F', cr_)
        .put(path)
        .put(style)
        .put(static_cast<double>(rule))
        .commit(*record_, x1, y1, x2, y2);
    cairo_new_path(cr_);
    return;
  }
  cairo_set_fill_rule(
      cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
  // Back to Cairo's default, so later fills and clips on this context do not inherit even-odd.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Frame::fill_rectangle(const Rectangle& r, const Background& style) {
  fill(Path().rectangle(r), style);
}

void Frame::stroke(const Path& path, const Stroke& s) {
  // The negated comparison also rejects a NaN width, which a plain width <= 0 test would let
  // through.
  if (!usable_ || !(s.width > 0) || !std::isfinite(s.width)) return;
  trace(path);
  // Width, cap, join and dash must be set before the extents are asked for, as Cairo computes the
  // stroke's box from them.
  cairo_set_line_width(cr_, s.width);
  cairo_set_line_cap(cr_, s.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                          : s.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, s.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                           : s.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
  std::vector<double> dash(s.dash.begin(), s.dash.end());
  // A pattern with a negative or non-finite length draws solid (Cairo would fail on it).
  bool any = false;
  bool usable = true;
  for (double d : dash) {
    any = any || d > 0;
    usable = usable && d >= 0 && std::isfinite(d);
  }
  // A pattern of zeros only, such as {0, 0}, also draws solid because Cairo rejects it; {4, 0} is
  // kept.
  any = any && usable && std::isfinite(s.dash_offset);
  cairo_set_dash(cr_, any ? dash.data() : nullptr, any ? static_cast<int>(dash.size()) : 0,
                 any ? s.dash_offset : 0.0);
  double x1, y1, x2, y2;
  if (!record_) {
    // A stroke wholly outside the clip is not stroked (its exact extents cost a stroke): no
    // point of it lies farther from the path than its width times the miter limit (a miter's
    // tip), or than its width (round and bevel joins, every cap).
    cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
    // With Cairo's default miter limit of 10, a width of 2 gives 2 * 10 + 1 = 21 units of reach,
    // and a round join gives 3.
    const double reach =
        s.width * std::max(s.join == LineJoin::Miter ? cairo_get_miter_limit(cr_) : 1.0, 1.0) + 1.0;
    const Rectangle box{float(x1 - reach), float(y1 - reach), float(x2 - x1 + 2 * reach),
                        float(y2 - y1 + 2 * reach)};
    if (!touches_clip(cr_, box)) {
      cairo_new_path(cr_);
      cairo_set_dash(cr_, nullptr, 0, 0);
      return;
    }
  }
  cairo_stroke_extents(cr_, &x1, &y1, &x2, &y2);
  // The gradient spans the stroked outline, including the line width, and not just the bare path.
  if (guikit::set_source(cr_, s.style, {float(x1), float(y1), float(x2 - x1), float(y2 - y1)})) {
    if (record_)
      DrawKey('S', cr_).put(path).put(s).commit(*record_, x1, y1, x2, y2);
    else
      cairo_stroke(cr_);
  }
  // Clears what a recorded or sourceless stroke left behind, and the dash, which would otherwise
  // carry over to later strokes.
  cairo_new_path(cr_);
  cairo_set_dash(cr_, nullptr, 0, 0);
}

void Frame::fill_text(const Text& text, Point position, Color color) {
  if (!usable_) return;
  Renderer r(cr_, 1.0f, record_);
  r.fill_text(text, position, color, {-1e6f, -1e6f, 2e6f, 2e6f});
}

Frame Cache::begin(float scale, Size size) {
  // Device pixels of one side: at least 1, and a size that is not finite or too large for
  // an image surface is cut to what Cairo can hold.
  const auto pixels = [scale](float logical) {
    // Rounds up so a partly covered last pixel is kept: 100.2 at scale 1.5 is 150.3, so 151
    // pixels. NaN and infinity become 1.
    const float p = std::ceil(logical * scale);
    return std::isfinite(p) ? static_cast<int>(std::clamp(p, 1.0f, 32767.0f)) : 1;
  };
  const int w = pixels(size.width);
  const int h = pixels(size.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Drops the cache's hold on the previous image. The context created below takes its own
  // reference to the new surface.
  geometry_.surface_.reset(s, cairo_surface_destroy);
  geometry_.size_ = size;
  geometry_.scale_ = scale;
  // Built directly in the caller's object without a copy, so the constructor's save is matched by
  // exactly one restore.
  return Frame(cairo_create(s), scale, size);
}

void Cache::finish(Frame& frame) {
  cairo_surface_flush(cairo_get_target(frame.cr_));
  ++redraws_;
}

}  // namespace guikit
