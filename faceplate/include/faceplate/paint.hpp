// Painting helpers of the widgets: fills, hairlines, sunken troughs, raised and pressed
// faces and graph wells, drawn at once on the toolkit's renderer.
// UI thread, inside a draw pass; they keep no state.
#pragma once

#include "guikit/color.hpp"
#include "guikit/renderer.hpp"

namespace faceplate {

// Square-cornered fills and the hairlines lie on whole device pixels (edges rounded to the
// nearest, at least one pixel across), so that they stay whole at fractional device scales.
void fill_rect(guikit::Renderer& renderer, const guikit::Rectangle& bounds, guikit::Color color);
void fill_rounded(guikit::Renderer& renderer, const guikit::Rectangle& bounds, float radius,
                  guikit::Color color);
// A disc of radius r about (cx, cy).
void fill_dot(guikit::Renderer& renderer, float cx, float cy, float r, guikit::Color color);
// One-pixel lines centred on y (hline) or on x (vline).
void hline(guikit::Renderer& renderer, float x, float y, float width, guikit::Color color);
void vline(guikit::Renderer& renderer, float x, float y, float height, guikit::Color color);

// A sunken trough: TROUGH at the alpha, about 3 px of inner shade at the top and a faint
// white lip just below the bottom edge, inset by the radius.
void draw_trough(guikit::Renderer& renderer, const guikit::Rectangle& bounds, float radius,
                 float alpha);
// A raised face: top to bottom gradient with a drop shadow, a one-pixel highlight at the
// top and a one-pixel shade at the bottom. Alphas are multiplied by `alpha`.
void draw_raised_face(guikit::Renderer& renderer, const guikit::Rectangle& bounds, float radius,
                      guikit::Color top, guikit::Color bottom, float alpha);
// A pressed or lit face: top to bottom gradient and the inner shade, no shadow. Note the
// argument order: the lower colour comes first.
void draw_gradient_face(guikit::Renderer& renderer, const guikit::Rectangle& bounds, float radius,
                        guikit::Color bottom, guikit::Color top, float alpha);
// The recessed background of the graph views: PANEL_BG with a WELL_BG rim, inner shade
// and a lip below the bottom edge.
void draw_graph_well(guikit::Renderer& renderer, const guikit::Rectangle& bounds);

}  // namespace faceplate
