// Paints a runtime's frames into an image that keeps them (a window's back buffer), only
// where a frame's drawing differs from the one before: each frame is first recorded
// without drawing, compared with the last one primitive by primitive, and then drawn
// clipped to the damaged rectangles. A frame that the runtime confines to some areas (live
// data drawn there moved, nothing else changed) is drawn inside them without recording.
// UI thread.
#pragma once

#include <optional>
#include <vector>

#include "guikit/draw_record.hpp"
#include "guikit/renderer.hpp"
#include "guikit/runtime.hpp"

namespace guikit {

class Repainter {
 public:
  // Draws the runtime's next frame (clearing to `background`, at `scale` device pixels per
  // logical pixel) and paints into `target` the device rectangles where it differs from
  // the last frame painted there, or those of the runtime's redraw areas when the frame is
  // confined to them; returns them (empty: nothing was painted). The first frame, one after
  // invalidate() and one for a target of another size are painted whole.
  const std::vector<PixelRect>& paint(RuntimeCore& runtime, Image& target, float scale,
                                      Color background, Instant now);
  // The target's pixels are no longer the last frame's (a new or resized buffer).
  void invalidate();

  // The rectangles the last paint() painted.
  const std::vector<PixelRect>& damage() const { return damage_; }

 private:
  // Clears the damage to `background` and draws the runtime's frame inside it; `unrecorded`:
  // no recording pass has drawn this frame yet, which is confined to that area (logical).
  void draw_damage(RuntimeCore& runtime, Image& target, float scale, Color background,
                   const std::optional<Rectangle>& unrecorded, Instant now);

  DrawRecord previous_;
  // Device rectangles painted by confined frames since previous_ was recorded: previous_
  // no longer tells what they hold.
  std::vector<PixelRect> stale_;
  bool valid_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<PixelRect> damage_;
};

}  // namespace guikit
