// Cairo helpers shared by the renderer and the canvas: rounded rectangles, sources
// for colours and gradients, and the blurred shadow masks. UI thread.
#pragma once

#include <cairo.h>

#include "guikit/color.hpp"

namespace guikit {

void rounded_rectangle(cairo_t* cr, const Rectangle& r, const Radius& radius);
// Sets the source to a colour or a gradient spanning `box`; false for no background.
bool set_source(cairo_t* cr, const Background& background, const Rectangle& box);
// Fills the outside of the quad with its blurred, offset shape (scale: device pixels per
// logical pixel; the context's matrix is logical).
void draw_shadow(cairo_t* cr, const Rectangle& bounds, const Radius& radius, const Shadow& shadow,
                 float scale);

}  // namespace guikit
