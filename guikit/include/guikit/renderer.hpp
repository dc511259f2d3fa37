// The Cairo renderer: quads (radii, border, gradients, shadow), texts, cached geometry,
// clipped layers and translation, drawn in logical pixels at a device scale; plus
// offscreen images for tests and benchmarks. UI thread; one renderer per cairo context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guikit/color.hpp"
#include "guikit/font.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace guikit {

class DrawRecord;
class Geometry;

struct Quad {
  Rectangle bounds;
  Border border;
  Shadow shadow;
  // Round the bounds to whole device pixels before drawing.
  bool snap = false;
};

// Primitives with numbers that are not finite are skipped (a translation that is not
// finite translates by nothing), so they never put the Cairo context into an error state.
class Renderer {
 public:
  // Draws into `context`, whose user space is in device pixels; logical pixels are
  // multiplied by `scale` (physical pixels per logical pixel, > 0).
  Renderer(cairo_t* context, float scale);
  // With a `record`, adds every primitive to it (see DrawRecord) instead of drawing it; the
  // context then only gives the transforms and the clip (its target's size bounds them).
  Renderer(cairo_t* context, float scale, DrawRecord* record);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  float scale() const { return scale_; }
  cairo_t* context() const { return cr_; }
  DrawRecord* record() const { return record_; }

  void fill_quad(const Quad& quad, const Background& background);
  // Draws the text at `position` (see Text's alignment), clipped to `clip`.
  void fill_text(const Text& text, Point position, Color color, const Rectangle& clip);
  void draw_geometry(const Geometry& geometry, Point position);

  // Layers clip everything drawn until the matching end; they nest.
  void start_layer(const Rectangle& clip);
  void end_layer();
  void start_translation(Vector offset);
  void end_translation();
  template <class F>
  void with_layer(const Rectangle& clip, F&& draw) {
    start_layer(clip);
    draw();
    end_layer();
  }
  template <class F>
  void with_translation(Vector offset, F&& draw) {
    start_translation(offset);
    draw();
    end_translation();
  }
  // Current accumulated translation and clip (logical pixels, window space).
  Vector translation() const { return translation_; }

  // Fills the whole surface with one colour (clears what was there).
  void clear(Color color);

 private:
  cairo_t* cr_;
  float scale_;
  DrawRecord* record_ = nullptr;
  Vector translation_;
  std::vector<Vector> translations_;
};

// A device-pixel ARGB image; drawing surface for offscreen rendering.
class Image {
 public:
  Image(int width, int height);
  ~Image();
  Image(Image&& other) noexcept;
  Image& operator=(Image&&) = delete;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Straight (un-premultiplied) colour of one device pixel.
  Color pixel(int x, int y) const;
  bool write_png(const std::string& path) const;
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Renders a drawing of `logical` size at `scale` into a fresh image (cleared to transparent).
template <class F>
Image render_offscreen(Size logical, float scale, F&& draw);

// Internal helper of render_offscreen: a cairo context for an image.
cairo_t* create_context(const Image& image);
void destroy_context(cairo_t* context);

template <class F>
Image render_offscreen(Size logical, float scale, F&& draw) {
  Image image(static_cast<int>(logical.width * scale + 0.5f),
              static_cast<int>(logical.height * scale + 0.5f));
  cairo_t* cr = create_context(image);
  {
    Renderer renderer(cr, scale);
    draw(renderer);
  }
  destroy_context(cr);
  return image;
}

}  // namespace guikit
