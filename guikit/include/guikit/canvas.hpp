// Canvas drawing: paths (lines, arcs, circles), strokes (width, caps, joins, dash,
// colour or gradient) and fills drawn into frames, and caches that keep a frame's
// pixels until cleared. UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "guikit/color.hpp"
#include "guikit/font.hpp"
#include "guikit/renderer.hpp"

namespace guikit {

class Path {
 public:
  Path& move_to(Point p);
  Path& line_to(Point p);
  // Arc about `center` from angle a0 to a1 (radians, clockwise from 3 o'clock on screen).
  Path& arc(Point center, float radius, float a0, float a1);
  Path& circle(Point center, float radius);
  Path& rectangle(const Rectangle& r);
  Path& close();
  bool empty() const { return ops_.empty(); }

  static Path line(Point a, Point b) { return Path().move_to(a).line_to(b); }

  struct Op {
    enum class Kind : std::uint8_t { Move, Line, Arc, Close };
    Kind kind;
    float a, b, c, d, e;
  };
  const std::vector<Op>& ops() const { return ops_; }

 private:
  std::vector<Op> ops_;
};

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

struct Stroke {
  Background style = Color{};  // a colour or a gradient (over the path's box)
  float width = 1.0f;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  std::vector<float> dash;  // on/off lengths in pixels; empty: solid
  float dash_offset = 0.0f;

  static Stroke solid(Background style, float width, LineCap cap = LineCap::Butt,
                      LineJoin join = LineJoin::Miter) {
    Stroke s;
    s.style = std::move(style);
    s.width = width;
    s.cap = cap;
    s.join = join;
    return s;
  }
  Stroke dashed(std::vector<float> pattern, float offset = 0.0f) && {
    dash = std::move(pattern);
    dash_offset = offset;
    return std::move(*this);
  }
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

// Draws into a rectangle of the window (direct frames) or into a cache's pixels.
// Coordinates are relative to the frame's top-left corner. Path points, translations and
// clips that are not finite are left out; a frame placed at a position that is not finite
// draws nothing.
class Frame {
 public:
  // A frame drawing straight onto the renderer at `bounds`.
  Frame(Renderer& renderer, const Rectangle& bounds);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  Size size() const { return size_; }
  Point center() const { return {size_.width / 2, size_.height / 2}; }

  void fill(const Path& path, const Background& style, FillRule rule = FillRule::NonZero);
  void fill_rectangle(const Rectangle& r, const Background& style);
  void stroke(const Path& path, const Stroke& stroke);
  void fill_text(const Text& text, Point position, Color color);
  template <class F>
  void with_save(F&& draw) {
    push();
    draw();
    pop();
  }
  void translate(Vector v);
  void clip(const Rectangle& r);

 private:
  friend class Cache;
  Frame(cairo_t* context, float scale, Size size);
  void push();
  void pop();
  void set_source(const Background& style, const Rectangle& box);
  void trace(const Path& path);
  cairo_t* cr_;
  float scale_;
  Size size_;
  // Where a frame on a recording renderer adds its primitives instead of drawing them.
  DrawRecord* record_ = nullptr;
  bool owns_context_ = false;
  // False for a frame placed at a position that is not finite: it draws nothing.
  bool usable_ = true;
};

// Pixels of a drawn frame at one device scale; shared cheaply.
class Geometry {
 public:
  Geometry() = default;
  Size size() const { return size_; }
  bool empty() const { return !surface_; }

 private:
  friend class Cache;
  friend class Renderer;
  std::shared_ptr<cairo_surface_t> surface_;
  Size size_;
  float scale_ = 1.0f;
};

// Keeps the geometry of a frame until cleared or until the size or scale changes.
class Cache {
 public:
  void clear() { geometry_ = Geometry(); }
  // The cached geometry, drawn anew with `draw` when missing or stale.
  template <class F>
  const Geometry& draw(const Renderer& renderer, Size size, F&& fill) {
    if (geometry_.empty() || geometry_.size_ != size || geometry_.scale_ != renderer.scale()) {
      Frame frame = begin(renderer.scale(), size);
      fill(frame);
      finish(frame);
    }
    return geometry_;
  }
  int redraw_count() const { return redraws_; }

 private:
  Frame begin(float scale, Size size);
  void finish(Frame& frame);
  Geometry geometry_;
  int redraws_ = 0;
};

}  // namespace guikit
