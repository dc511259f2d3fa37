/*
 * Draws rounded quads, colour and gradient sources, and blurred shadows on a Cairo context. For a
 * shadow, the quad is scaled to device pixels, a blurred alpha mask of its shape is fetched from a
 * process-wide cache or drawn on a miss, and the shadow colour is painted through that mask
 * outside the quad. The same path builder shapes both the mask and the hole cut for the quad, so
 * their corners agree.
 */
#include "cairo_paint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace guikit {

namespace {

constexpr double k_pi = 3.14159265358979323846;

// One pass of a box blur of radius r over a row or column of `n` bytes with `stride`.
void box_blur_line(std::uint8_t* data, int n, int stride, int r, std::vector<std::uint8_t>& tmp) {
  // Results go to tmp because the sliding sum still has to subtract unblurred bytes behind i. The
  // caller passes one buffer for all lines, so its storage is reused.
  tmp.resize(static_cast<std::size_t>(n));
  const int width = 2 * r + 1;
  int sum = 0;
  // Bytes outside the line count as 0, so coverage fades out towards the ends instead of repeating
  // the edge value.
  for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? data[i * stride] : 0;
  for (int i = 0; i < n; ++i) {
    // Adding width / 2 rounds to nearest: with r = 1 and a sum of 500, (500 + 1) / 3 is 167, where
    // plain division gives 166. A window full of 255 still yields 255, so the byte cannot
    // overflow.
    tmp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((sum + width / 2) / width);
    const int out = i - r, in = i + r + 1;
    // Moves the window from [i - r, i + r] to the one around i + 1, so the cost per byte does not
    // grow with r.
    if (out >= 0) sum -= data[out * stride];
    if (in < n) sum += data[in * stride];
  }
  for (int i = 0; i < n; ++i) data[i * stride] = tmp[static_cast<std::size_t>(i)];
}

// Blurs an A8 surface with three box passes each way (close to a Gaussian of sigma).
void blur(cairo_surface_t* s, float sigma) {
  // Three boxes of width b together have the variance (b * b - 1) / 4, which equals sigma squared
  // when b = sqrt(4 * sigma * sigma + 1). Half of that root, rounded, serves as the radius: sigma
  // 4 gives 8.06, so r = 4 and a box 9 wide.
  const int r =
      std::max(1, static_cast<int>(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) * 0.5)));
  // Pending Cairo drawing must reach the bytes before they are edited directly; marking the
  // surface dirty afterwards tells Cairo to drop what it cached of them.
  cairo_surface_flush(s);
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<std::uint8_t> tmp;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) box_blur_line(data + y * stride, w, 1, r, tmp);
    for (int x = 0; x < w; ++x) box_blur_line(data + x, h, stride, r, tmp);
  }
  cairo_surface_mark_dirty(s);
}

// Keeps blurred masks by shape so repeated shadows of equal quads cost one blit.
class ShadowCache {
 public:
  static ShadowCache& shared() {
    static ShadowCache cache;
    return cache;
  }
  // A mask for the shape of size (w, h) device pixels drawn at sub-pixel offset (fx, fy).
  std::shared_ptr<cairo_surface_t> get(double w, double h, const Radius& r, float sigma, double fx,
                                       double fy, int pad) {
    // Sizes are keyed in quarter pixels, so near-equal shapes share a mask: 10.0 and 10.1 both
    // become 40. The first one drawn serves them all.
    const auto q = [](double v) { return std::to_string(std::lround(v * 4)); };
    const std::string key = q(w) + ',' + q(h) + ',' + q(r.top_left) + ',' + q(r.top_right) + ',' +
                            q(r.bottom_right) + ',' + q(r.bottom_left) + ',' + q(sigma) + ',' +
                            q(fx) + ',' + q(fy);
    // Held through drawing and insertion, so two callers asking for the same shape cannot both
    // build it.
    std::lock_guard lock(mutex_);
    if (auto it = map_.find(key); it != map_.end()) return it->second;
    // Dropping the whole map bounds memory without tracking use. A mask a caller still holds
    // survives, since the map only shares ownership.
    if (map_.size() > 512) map_.clear();
    // The sub-pixel offset can push the shape into one more pixel: w = 10, fx = 0.5 and pad = 3
    // give 11 + 6 = 17.
    const int sw = static_cast<int>(std::ceil(w + fx)) + 2 * pad;
    const int sh = static_cast<int>(std::ceil(h + fy)) + 2 * pad;
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(sw, 1), std::max(sh, 1));
    cairo_t* cr = cairo_create(s);
    rounded_rectangle(cr,
                      {static_cast<float>(pad + fx), static_cast<float>(pad + fy),
                       static_cast<float>(w), static_cast<float>(h)},
                      r);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Sigma 0 has to skip the blur, whose radius is at least 1 and would soften a sharp shadow.
    if (sigma > 0.0f) blur(s, sigma);
    std::shared_ptr<cairo_surface_t> mask(s, cairo_surface_destroy);
    map_.emplace(key, mask);
    return mask;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<cairo_surface_t>> map_;
};

}  // namespace

bool all_finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool is_finite(const Rectangle& r) {
  return all_finite({r.x, r.y, r.width, r.height});
}

void rounded_rectangle(cairo_t* cr, const Rectangle& b, const Radius& radius) {
  // Caps each radius at half the shorter side so neighbouring arcs cannot overlap: a 100 by 20 box
  // turns a radius of 50 into 10. The outer max keeps the clamp range valid for a negative size.
  const float limit = std::max(0.0f, std::min(b.width, b.height) * 0.5f);
  const auto clamp = [&](float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, limit); };
  const double tl = clamp(radius.top_left), tr = clamp(radius.top_right);
  const double br = clamp(radius.bottom_right), bl = clamp(radius.bottom_left);
  const double x = b.x, y = b.y, w = b.width, h = b.height;
  // Starts a sub-path without clearing the path, which draw_shadow needs to combine the quad with
  // its outer rectangle. It also stops the first arc from being joined to an earlier point.
  cairo_new_sub_path(cr);
  if (tl > 0)
    cairo_arc(cr, x + tl, y + tl, tl, k_pi, 1.5 * k_pi);
  else
    cairo_move_to(cr, x, y);
  if (tr > 0)
    cairo_arc(cr, x + w - tr, y + tr, tr, 1.5 * k_pi, 2 * k_pi);
  else
    cairo_line_to(cr, x + w, y);
  if (br > 0)
    cairo_arc(cr, x + w - br, y + h - br, br, 0, 0.5 * k_pi);
  else
    cairo_line_to(cr, x + w, y + h);
  if (bl > 0)
    cairo_arc(cr, x + bl, y + h - bl, bl, 0.5 * k_pi, k_pi);
  else
    cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
}

bool set_source(cairo_t* cr, const Background& background, const Rectangle& box) {
  if (const Color* c = std::get_if<Color>(&background)) {
    cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
    return true;
  }
  const Gradient* g = std::get_if<Gradient>(&background);
  if (!g || g->stop_count() == 0 || !std::isfinite(g->angle()) || !is_finite(box)) return false;
  const double a = g->angle();
  // Angle 0 points up, as y grows downwards, and a quarter turn points right.
  const double dx = std::sin(a), dy = -std::cos(a);
  // Half the box's extent along the direction, so the end colours fall on its outermost corners. A
  // 200 by 100 box at a quarter turn gives 100, running from the left edge to the right one.
  const double half = 0.5 * (std::abs(box.width * dx) + std::abs(box.height * dy));
  const Point c = box.center();
  cairo_pattern_t* p = cairo_pattern_create_linear(c.x - dx * half, c.y - dy * half,
                                                   c.x + dx * half, c.y + dy * half);
  std::vector<GradientStop> stops;
  for (std::size_t i = 0; i < g->stop_count(); ++i) stops.push_back(g->stop(i));
  // Stability matters for two stops at one offset: their insertion order decides which colour lies
  // on which side of the hard edge.
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& l, const GradientStop& r) {
    return l.offset < r.offset;
  });
  for (const GradientStop& s : stops)
    cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, p);
  // Releases only the creating reference; the context holds its own.
  cairo_pattern_destroy(p);
  return true;
}

bool touches_clip(cairo_t* cr, const Rectangle& box) {
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  return box.x < x2 && box.y < y2 && box.right() > x1 && box.bottom() > y1;
}

void draw_shadow(cairo_t* cr, const Rectangle& bounds, const Radius& radius, const Shadow& shadow,
                 float scale) {
  if (shadow.color.a <= 0.0f || bounds.width <= 0 || bounds.height <= 0) return;
  if (!all_finite({shadow.offset.x, shadow.offset.y, shadow.blur_radius}) || !is_finite(bounds))
    return;
  cairo_save(cr);
  // Only outside the quad: clip away its own shape.
  cairo_new_path(cr);
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  // Under the even-odd rule the area inside both shapes is counted twice and drops out, leaving
  // the clip minus the quad. Clipping intersects with the old clip, so a part of the quad beyond
  // this rectangle stays excluded too.
  cairo_rectangle(cr, cx1, cy1, cx2 - cx1, cy2 - cy1);
  rounded_rectangle(cr, bounds, radius);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);

  double x = bounds.x + shadow.offset.x, y = bounds.y + shadow.offset.y;
  // Must run while the logical matrix is still set, since the identity matrix below makes one mask
  // pixel cover one device pixel.
  cairo_user_to_device(cr, &x, &y);
  const float sigma = shadow.blur_radius * 0.5f * scale;
  const int pad = static_cast<int>(std::ceil(3.0f * sigma)) + 1;
  // The fraction is drawn into the mask and the whole part places it: x = 10.25 gives fx = 0.25
  // and a mask starting at 10 - pad. Blitting at whole pixels avoids resampling.
  const double fx = x - std::floor(x), fy = y - std::floor(y);
  const Radius dr{radius.top_left * scale, radius.top_right * scale, radius.bottom_right * scale,
                  radius.bottom_left * scale};
  std::shared_ptr<cairo_surface_t> mask = ShadowCache::shared().get(
      bounds.width * scale, bounds.height * scale, dr, sigma, fx, fy, pad);
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a);
  cairo_mask_surface(cr, mask.get(), std::floor(x) - pad, std::floor(y) - pad);
  cairo_restore(cr);
}

}  // namespace guikit
