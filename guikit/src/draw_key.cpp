/*
 * Turns one drawing call into a byte string that can be compared between frames, together with the
 * device pixels the call may touch. Construction writes the kind, transform and clip, the put
 * calls append the values, and a commit computes the pixel box and hands everything to the record.
 * The bytes carry no field names, so calls of one kind must put their values in the same order.
 * Committing moves the bytes out, so a key is good for one commit.
 */
#include "draw_key.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace guikit {

namespace {

// Antialiased edges and rounding reach this many device pixels past a shape's box.
constexpr int k_edge_pixels = 2;

// All four corners are mapped because under a rotation or skew any of them can become the
// outermost. The result is left, top, right, bottom.
void device_box(cairo_t* cr, double x1, double y1, double x2, double y2, double out[4]) {
  double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
  out[0] = *std::min_element(xs, xs + 4);
  out[1] = *std::min_element(ys, ys + 4);
  out[2] = *std::max_element(xs, xs + 4);
  out[3] = *std::max_element(ys, ys + 4);
}

}  // namespace

DrawKey::DrawKey(char kind, cairo_t* context) : cr_(context) {
  bytes_.push_back(kind);
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // The same shape under another transform covers other pixels, so the matrix has to make the keys
  // differ.
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}) put(v);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  device_box(cr_, x1, y1, x2, y2, clip_);
  for (double v : clip_) put(v);
}

DrawKey& DrawKey::put(double v) {
  char raw[sizeof v];
  // Copies the exact bits, so equality is bitwise: 0.0 and -0.0 give different keys, while a NaN
  // matches the same NaN.
  std::memcpy(raw, &v, sizeof v);
  bytes_.append(raw, sizeof v);
  return *this;
}

DrawKey& DrawKey::put(std::string_view bytes) {
  // The length prefix keeps neighbouring strings apart; without it "ab" then "c" would read the
  // same as "a" then "bc".
  put(static_cast<double>(bytes.size()));
  bytes_.append(bytes);
  return *this;
}

DrawKey& DrawKey::put(const Rectangle& r) {
  return put(r.x).put(r.y).put(r.width).put(r.height);
}

DrawKey& DrawKey::put(const Color& c) {
  return put(c.r).put(c.g).put(c.b).put(c.a);
}

DrawKey& DrawKey::put(const Radius& r) {
  return put(r.top_left).put(r.top_right).put(r.bottom_right).put(r.bottom_left);
}

DrawKey& DrawKey::put(const Background& b) {
  // The variant index separates a missing background from a colour or a gradient before any values
  // follow.
  put(static_cast<double>(b.index()));
  if (const Color* c = std::get_if<Color>(&b)) return put(*c);
  if (const Gradient* g = std::get_if<Gradient>(&b)) {
    put(g->angle()).put(static_cast<double>(g->stop_count()));
    for (std::size_t i = 0; i < g->stop_count(); ++i) put(g->stop(i).offset).put(g->stop(i).color);
  }
  return *this;
}

DrawKey& DrawKey::put(const Text& t) {
  put(t.content).put(t.bounds.width).put(t.bounds.height).put(t.size);
  put(t.line_height.to_pixels(t.size));
  put(static_cast<double>(t.font.family)).put(static_cast<double>(t.font.weight));
  return put(static_cast<double>(t.align_x)).put(static_cast<double>(t.align_y));
}

DrawKey& DrawKey::put(const Path& p) {
  // The count marks where the operations end, so a shorter path followed by other values cannot
  // pass for a longer one.
  put(static_cast<double>(p.ops().size()));
  for (const Path::Op& op : p.ops())
    put(static_cast<double>(op.kind)).put(op.a).put(op.b).put(op.c).put(op.d).put(op.e);
  return *this;
}

DrawKey& DrawKey::put(const Stroke& s) {
  put(s.style).put(s.width).put(static_cast<double>(s.cap)).put(static_cast<double>(s.join));
  put(static_cast<double>(s.dash.size()));
  for (float d : s.dash) put(d);
  return put(s.dash_offset);
}

void DrawKey::commit(DrawRecord& record, double x1, double y1, double x2, double y2,
                     std::shared_ptr<const void> keep) {
  double box[4];
  device_box(cr_, x1, y1, x2, y2, box);
  const double left = std::max(box[0], clip_[0]), top = std::max(box[1], clip_[1]);
  const double right = std::min(box[2], clip_[2]), bottom = std::min(box[3], clip_[3]);
  PixelRect extent;
  // One infinite or NaN side makes the sum non-finite, which keeps such values out of the integer
  // casts. The entry is still added below with a default extent, so the order of primitives is
  // kept.
  if (right > left && bottom > top && std::isfinite(left + top + right + bottom)) {
    // Pixels past the clip are never touched; the edge allowance stays inside it.
    const double cl = std::floor(clip_[0]), ct = std::floor(clip_[1]);
    const double cr = std::ceil(clip_[2]), cb = std::ceil(clip_[3]);
    // With a distant clip, a left side of 10.3 gives 10 - 2 = 8 and a right side of 20.6 gives 21
    // + 2 = 23, so the width is 15. A clip starting at 9.5 would hold x at 9.
    const int x = static_cast<int>(std::max(std::floor(left) - k_edge_pixels, cl));
    const int y = static_cast<int>(std::max(std::floor(top) - k_edge_pixels, ct));
    const int r = static_cast<int>(std::min(std::ceil(right) + k_edge_pixels, cr));
    const int b = static_cast<int>(std::min(std::ceil(bottom) + k_edge_pixels, cb));
    extent = {x, y, r - x, b - y};
  }
  record.add(std::move(bytes_), extent, std::move(keep));
}

void DrawKey::commit_clip(DrawRecord& record) {
  double x1, y1, x2, y2;
  // Cairo reports the clip in user space, which is what commit expects before it maps the box to
  // device pixels.
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  commit(record, x1, y1, x2, y2);
}

}  // namespace guikit
