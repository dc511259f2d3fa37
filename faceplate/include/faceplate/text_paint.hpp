// Text helpers of the widgets: the estimated width that widgets size themselves by, a
// one-line label drawn at a point, and the upper-cased title of titled panels. UI thread.
#pragma once

#include <string>
#include <string_view>

#include "guikit/font.hpp"
#include "guikit/label.hpp"
#include "guikit/renderer.hpp"

namespace faceplate {

// 0.6 x size per character (Unicode scalar values, not bytes), in logical pixels.
float estimate_text_width(std::string_view text, float size);

// One line of text at (x, y): left of, centred on or right of x by `align_x`, vertically
// centred on y, clipped to `clip`.
void draw_text_label(guikit::Renderer& renderer, std::string_view text, guikit::Font font,
                     float size, float x, float y, guikit::Alignment align_x, guikit::Color color,
                     const guikit::Rectangle& clip);

// The title upper-cased, in Geist Mono medium at 10.5, colour TEXT, shrinking to fit.
guikit::Label panel_title_text(std::string_view title);

}  // namespace faceplate
