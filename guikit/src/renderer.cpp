/*
 * Draws quads, text and pre-rendered geometry through a cairo context in logical coordinates,
 * which the constructor scales to device pixels. Given a DrawRecord, the same calls paint nothing
 * and instead commit a key and the bounds each drawing can touch, so that two frames can be
 * compared. Layers and translations are saved cairo states and must be ended in the reverse of the
 * order they were started in. Image owns the pixel surface that a context from create_context()
 * draws on, and pixel() and write_png() read the result back.
 */
#include "guikit/renderer.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "cairo_paint.hpp"
#include "draw_key.hpp"
#include "font_system.hpp"
#include "guikit/canvas.hpp"

namespace guikit {

namespace {

// Rounds the two corners in device space, not the size, so quads that share an edge still share it
// afterwards. At scale 1.75 the span 1 to 3 is 1.75 to 5.25 on the device, rounds to 2 and 5, and
// returns as about 1.14 to 2.86. A thin quad can end up with no width or height, and fill_quad()
// then drops it.
Rectangle snapped(const Rectangle& b, cairo_t* cr) {
  double x1 = b.x, y1 = b.y, x2 = b.right(), y2 = b.bottom();
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  x1 = std::round(x1), y1 = std::round(y1), x2 = std::round(x2), y2 = std::round(y2);
  cairo_device_to_user(cr, &x1, &y1);
  cairo_device_to_user(cr, &x2, &y2);
  return {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
          static_cast<float>(y2 - y1)};
}

// guikit's down arrow: a filled chevron in the glyph's em box, on the text's baseline.
void arrow_path(cairo_t* cr, float x, float baseline, float size) {
  // At size 20 the chevron is 11.2 wide and 6.4 high, starts 2.4 right of x, and reaches from 10
  // above the baseline to 3.6 above it.
  const float w = 0.56f * size, h = 0.32f * size;
  const float left = x + 0.12f * size, top = baseline - 0.5f * size;
  cairo_move_to(cr, left, top);
  cairo_line_to(cr, left + w, top);
  cairo_line_to(cr, left + w * 0.5f, top + h);
  cairo_close_path(cr);
}

void show_line(cairo_t* cr, const ShapedLine& line, float x, float baseline, float size) {
  FontSystem& fonts = FontSystem::shared();
  std::vector<cairo_glyph_t> run;
  std::size_t i = 0;
  while (i < line.glyphs.size()) {
    const ShapedGlyph& first = line.glyphs[i];
    if (first.arrow) {
      // This adds to the current path, so the path must be empty here; fill_text() clears it first
      // and cairo_fill() empties it after each arrow.
      arrow_path(cr, x + first.x, baseline, size);
      cairo_fill(cr);
      ++i;
      continue;
    }
    run.clear();
    // Gathers neighbouring glyphs of one face into a single cairo call. The first glyph always
    // matches itself, so j moves past i and the outer loop ends.
    std::size_t j = i;
    for (; j < line.glyphs.size() && !line.glyphs[j].arrow && line.glyphs[j].face == first.face;
         ++j) {
      run.push_back({line.glyphs[j].index, x + line.glyphs[j].x, baseline + line.glyphs[j].y});
    }
    cairo_set_font_face(cr, fonts.cairo_face(first.face));
    cairo_set_font_size(cr, size);
    cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
    i = j;
  }
}

// Calls `line(shaped, x, baseline)` for each line of `text` placed at `position`.
template <class F>
void for_each_line(const Text& text, Point position, F&& line) {
  FontSystem& fonts = FontSystem::shared();
  const float lh = text.line_height.to_pixels(text.size);
  int lines = 1;
  // A trailing newline counts as one more, empty line: "a\n" has two, and the second starts at the
  // end of the content, which substr() still accepts.
  for (char c : text.content) lines += c == '\n';
  // The block is aligned vertically as a whole, while each line is aligned horizontally by its own
  // width.
  const float top = position.y + align_offset(text.align_y, lines * lh, 0.0f);
  std::size_t start = 0;
  for (int i = 0; i < lines; ++i) {
    std::size_t nl = text.content.find('\n', start);
    if (nl == std::string::npos) nl = text.content.size();
    const ShapedLine shaped =
        fonts.shape(std::string_view(text.content).substr(start, nl - start), text.font, text.size);
    const float x = position.x + align_offset(text.align_x, shaped.width, 0.0f);
    // Centres ascent plus descent in the line height. With a line height of 24, ascent 15 and
    // descent 5, the 4 left over is halved and the baseline lies 17 below the line's top.
    const float baseline =
        top + i * lh + (lh - (shaped.ascent + shaped.descent)) * 0.5f + shaped.ascent;
    line(shaped, x, baseline);
    start = nl + 1;
  }
}

}  // namespace

Renderer::Renderer(cairo_t* context, float scale) : Renderer(context, scale, nullptr) {}

Renderer::Renderer(cairo_t* context, float scale, DrawRecord* record)
    : cr_(context), scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0f), record_(record) {
  // Matched by the restore in the destructor, which first ends open translations. Layers are not
  // tracked, so callers must end them before the renderer goes.
  cairo_save(cr_);
  cairo_scale(cr_, scale_, scale_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

Renderer::~Renderer() {
  while (!translations_.empty()) end_translation();
  cairo_restore(cr_);
}

void Renderer::clear(Color c) {
  cairo_save(cr_);
  // The whole surface is cleared even inside a layer; the restore below brings the layer's clip
  // back.
  cairo_reset_clip(cr_);
  if (record_) {
    DrawKey('C', cr_).put(c).commit_clip(*record_);
  } else {
    // Replaces the old pixels, alpha included, where the default operator would blend a
    // translucent colour over them.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_paint(cr_);
  }
  cairo_restore(cr_);
}

void Renderer::fill_quad(const Quad& quad, const Background& background) {
  if (!is_finite(quad.bounds)) return;
  const Rectangle b = quad.snap ? snapped(quad.bounds, cr_) : quad.bounds;
  if (b.width <= 0 || b.height <= 0) return;
  const Radius& r = quad.border.radius;
  const Shadow& s = quad.shadow;
  // What the quad can touch: the blurred mask spreads 3 sigma (1.5 blur radii) and a pixel
  // past the offset shape.
  const float spread = s.color.a > 0 ? 1.5f * std::max(s.blur_radius, 0.0f) + 1.0f : 0.0f;
  const float dx = s.color.a > 0 ? s.offset.x : 0.0f, dy = s.color.a > 0 ? s.offset.y : 0.0f;
  // Joins the quad with its shadow. A quad from 10 to 30 with a shadow offset of 4 and a blur
  // radius of 8 has a spread of 13, so the reach goes from 1 to 47.
  const float left = std::min(b.x, b.x + dx - spread), top = std::min(b.y, b.y + dy - spread);
  const Rectangle reach{left, top, std::max(b.right(), b.right() + dx + spread) - left,
                        std::max(b.bottom(), b.bottom() + dy + spread) - top};
  if (record_) {
    // Whatever changes the pixels has to be in the key, or a changed quad could pass for an
    // unchanged one. The snap flag is covered because b is already snapped.
    DrawKey('Q', cr_)
        .put(b)
        .put(r)
        .put(quad.border.color)
        .put(quad.border.width)
        .put(s.color)
        .put(s.offset.x)
        .put(s.offset.y)
        .put(s.blur_radius)
        .put(background)
        .commit(*record_, reach.x, reach.y, reach.right(), reach.bottom());
    return;
  }
  if (!touches_clip(cr_, reach)) return;
  draw_shadow(cr_, b, r, quad.shadow, scale_);
  if (set_source(cr_, background, b)) {
    cairo_new_path(cr_);
    rounded_rectangle(cr_, b, r);
    cairo_fill(cr_);
  }
  // Keeps the inner rectangle from turning negative: a border of 3 on a quad 10 by 4 is cut to 2,
  // which leaves an inner height of 0.
  const float bw = std::min({quad.border.width, b.width * 0.5f, b.height * 0.5f});
  if (bw > 0 && quad.border.color.a > 0) {
    const Color& c = quad.border.color;
    cairo_new_path(cr_);
    rounded_rectangle(cr_, b, r);
    // Taking the border width off each radius keeps the inner and outer arcs concentric: 8 with a
    // border of 2 gives 6. A radius smaller than the border gives a square inner corner.
    const Radius inner{std::max(r.top_left - bw, 0.0f), std::max(r.top_right - bw, 0.0f),
                       std::max(r.bottom_right - bw, 0.0f), std::max(r.bottom_left - bw, 0.0f)};
    rounded_rectangle(cr_, {b.x + bw, b.y + bw, b.width - 2 * bw, b.height - 2 * bw}, inner);
    // With two nested outlines in one path, this rule leaves the inner one unfilled, so only the
    // ring is painted. The winding rule is put back for later fills.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
}

void Renderer::fill_text(const Text& text, Point position, Color color, const Rectangle& clip) {
  if (text.content.empty() || color.a <= 0 || clip.width <= 0 || clip.height <= 0) return;
  if (!all_finite({position.x, position.y, text.size}) || !is_finite(clip)) return;
  // Text wholly outside the context's clip is not even shaped.
  if (!touches_clip(cr_, clip)) return;
  if (record_) {
    // What the glyphs can touch: every line's advance from its ascent to its descent, and
    // half an em around that for ink past the advances and the face's ascent; within the clip.
    constexpr float far = std::numeric_limits<float>::max();
    float x1 = far, y1 = far, x2 = -far, y2 = -far;
    for_each_line(text, position, [&](const ShapedLine& line, float x, float baseline) {
      x1 = std::min(x1, x), x2 = std::max(x2, x + line.width);
      y1 = std::min(y1, baseline - line.ascent), y2 = std::max(y2, baseline + line.descent);
    });
    const float em = 0.5f * text.size;
    const Rectangle ink =
        Rectangle{x1 - em, y1 - em, x2 - x1 + 2 * em, y2 - y1 + 2 * em}.intersection(clip);
    DrawKey('T', cr_)
        .put(text)
        .put(position.x)
        .put(position.y)
        .put(color)
        .put(clip)
        .commit(*record_, ink.x, ink.y, ink.right(), ink.bottom());
    return;
  }
  cairo_save(cr_);
  // cairo_clip() uses the whole current path, so anything left in it would widen the clip.
  cairo_new_path(cr_);
  cairo_rectangle(cr_, clip.x, clip.y, clip.width, clip.height);
  cairo_clip(cr_);
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
  for_each_line(text, position, [&](const ShapedLine& line, float x, float baseline) {
    show_line(cr_, line, x, baseline, text.size);
  });
  cairo_restore(cr_);
}

void Renderer::start_layer(const Rectangle& clip) {
  // Saved before the clip is checked, so that end_layer() has a state to restore in either case.
  cairo_save(cr_);
  if (!is_finite(clip)) return;  // a layer without a usable clip clips nothing
  cairo_new_path(cr_);
  cairo_rectangle(cr_, clip.x, clip.y, clip.width, clip.height);
  cairo_clip(cr_);
}

void Renderer::end_layer() {
  cairo_restore(cr_);
}

void Renderer::start_translation(Vector offset) {
  // An unusable offset counts as zero and is still pushed, so the matching end_translation() does
  // not undo an outer one.
  if (!all_finite({offset.x, offset.y})) offset = {};
  cairo_save(cr_);
  cairo_translate(cr_, offset.x, offset.y);
  translations_.push_back(offset);
  translation_ = translation_ + offset;
}

void Renderer::end_translation() {
  // An unmatched call must not reach cairo_restore(), which would undo the state saved by the
  // constructor or by an open layer.
  if (translations_.empty()) return;
  translation_ = translation_ - translations_.back();
  translations_.pop_back();
  cairo_restore(cr_);
}

void Renderer::draw_geometry(const Geometry& geometry, Point position) {
  if (geometry.empty() || !all_finite({position.x, position.y})) return;
  // The surface is measured in its own pixels: 350 of them at scale 1.75 are 200 logical units.
  const float w = cairo_image_surface_get_width(geometry.surface_.get()) / geometry.scale_;
  const float h = cairo_image_surface_get_height(geometry.surface_.get()) / geometry.scale_;
  if (record_) {
    // The surface is known by its address, not its pixels, so a new surface with the same picture
    // counts as a change.
    DrawKey('G', cr_)
        .put(static_cast<double>(reinterpret_cast<std::uintptr_t>(geometry.surface_.get())))
        .put(geometry.scale_)
        .put(position.x)
        .put(position.y)
        .commit(*record_, position.x, position.y, position.x + w, position.y + h,
                geometry.surface_);
    return;
  }
  if (!touches_clip(cr_, {position.x, position.y, w, h})) return;
  // The pixels are replayed on whole device pixels: at a fractional device position (most
  // logical positions at scale 1.75) they would be resampled and come out soft.
  double x = position.x, y = position.y;
  // At scale 1.75, x 10 falls on 17.5, is rounded to 18 and comes back as about 10.29.
  cairo_user_to_device(cr_, &x, &y);
  x = std::round(x), y = std::round(y);
  cairo_device_to_user(cr_, &x, &y);
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  // Undoes the geometry's own scale, so its pixels map one to one when it was made at this
  // renderer's scale.
  cairo_scale(cr_, 1.0 / geometry.scale_, 1.0 / geometry.scale_);
  cairo_set_source_surface(cr_, geometry.surface_.get(), 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

Image::Image(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
}

Image::~Image() {
  if (surface_) cairo_surface_destroy(surface_);
}

Image::Image(Image&& other) noexcept
    : surface_(other.surface_), width_(other.width_), height_(other.height_) {
  other.surface_ = nullptr;
}

Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return k_transparent;
  // Makes cairo finish pending drawing before the memory is read directly.
  cairo_surface_flush(surface_);
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
  const float a = ((p >> 24) & 0xFF) / 255.0f;
  if (a <= 0) return k_transparent;
  // The stored channels are premultiplied by alpha, and dividing by it undoes that: alpha 128 with
  // red 64 gives a red of 0.5. Zero alpha returned earlier, so this never divides by zero.
  return {((p >> 16) & 0xFF) / 255.0f / a, ((p >> 8) & 0xFF) / 255.0f / a, (p & 0xFF) / 255.0f / a,
          a};
}

bool Image::write_png(const std::string& path) const {
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The caller owns the context and ends it with destroy_context().
cairo_t* create_context(const Image& image) {
  return cairo_create(image.surface());
}

void destroy_context(cairo_t* context) {
  cairo_destroy(context);
}

}  // namespace guikit
