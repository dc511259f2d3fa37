// Paints a runtime's frames into an image that keeps them (a window's back buffer), only
// where a frame's drawing differs from the one before: each frame is first recorded
// without drawing, compared with the last one primitive by primitive, and then drawn
// clipped to the damaged rectangles. UI thread.
#pragma once

#include <vector>

#include "guikit/draw_record.hpp"
#include "guikit/renderer.hpp"
#include "guikit/runtime.hpp"

namespace guikit {

class Repainter {
 public:
  // Draws the runtime's next frame (clearing to `background`, at `scale` device pixels per
  // logical pixel) and paints into `target` the device rectangles where it differs from
  // the last frame painted there; returns them (empty: nothing was painted). The first
  // frame, one after invalidate() and one for a target of another size are painted whole.
  const std::vector<PixelRect>& paint(RuntimeCore& runtime, Image& target, float scale,
                                      Color background, Instant now);
  // The target's pixels are no longer the last frame's (a new or resized buffer).
  void invalidate();

  // The rectangles the last paint() painted.
  const std::vector<PixelRect>& damage() const { return damage_; }

 private:
  DrawRecord previous_;
  bool valid_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<PixelRect> damage_;
};

}  // namespace guikit
