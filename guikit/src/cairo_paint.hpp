// Cairo helpers shared by the renderer and the canvas: rounded rectangles, sources
// for colours and gradients, and the blurred shadow masks. UI thread.
#pragma once

#include <cairo.h>

#include <initializer_list>

#include "guikit/color.hpp"

namespace guikit {

// Whether every number is finite: a NaN or infinite coordinate, offset or scale would put
// the Cairo context into an error state and blank everything drawn after it.
bool all_finite(std::initializer_list<float> values);
bool is_finite(const Rectangle& r);

// Whether the user-space box meets the context's clip (what is drawn outside it is lost).
bool touches_clip(cairo_t* cr, const Rectangle& box);

void rounded_rectangle(cairo_t* cr, const Rectangle& r, const Radius& radius);
// Sets the source to a colour or a gradient spanning `box`; false for no background (also
// for a gradient whose angle or box is not finite).
bool set_source(cairo_t* cr, const Background& background, const Rectangle& box);
// Fills the outside of the quad with its blurred, offset shape (scale: device pixels per
// logical pixel; the context's matrix is logical).
void draw_shadow(cairo_t* cr, const Rectangle& bounds, const Radius& radius, const Shadow& shadow,
                 float scale);

}  // namespace guikit
