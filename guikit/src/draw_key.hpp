// One primitive's entry in a draw record: its kind and values, the context's transform and
// clip, and the device pixels it can touch. Built by the renderer and by direct frames
// while they draw. UI thread.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>

#include "guikit/canvas.hpp"
#include "guikit/color.hpp"
#include "guikit/draw_record.hpp"
#include "guikit/font.hpp"

namespace guikit {

class DrawKey {
 public:
  // Starts the key of a primitive of `kind` drawn now into `context`.
  DrawKey(char kind, cairo_t* context);

  DrawKey& put(double v);
  DrawKey& put(std::string_view bytes);
  DrawKey& put(const Rectangle& r);
  DrawKey& put(const Color& c);
  DrawKey& put(const Radius& r);
  DrawKey& put(const Background& b);
  DrawKey& put(const Text& t);
  DrawKey& put(const Path& p);
  DrawKey& put(const Stroke& s);

  // Adds the primitive to `record` as touching at most the user-space box (x1, y1)-(x2, y2)
  // inside the current clip.
  void commit(DrawRecord& record, double x1, double y1, double x2, double y2,
              std::shared_ptr<const void> keep = {});
  // Adds it as touching anything inside the current clip.
  void commit_clip(DrawRecord& record);

 private:
  cairo_t* cr_;
  std::string bytes_;
  // The current clip in device pixels.
  double clip_[4] = {0, 0, 0, 0};
};

}  // namespace guikit
