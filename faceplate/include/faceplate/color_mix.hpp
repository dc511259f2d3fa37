// Colour mixing and the two gradient directions that faces, wells and styles are filled
// with. Pure functions, any thread.
#pragma once

#include <initializer_list>
#include <span>

#include "guikit/color.hpp"

namespace faceplate {

// a + (b - a) x t per component, alpha included; t is clamped to 0..1 first.
guikit::Color mix_color(guikit::Color a, guikit::Color b, float t);

// A gradient from the top edge (offset 0) to the bottom edge (offset 1). Offsets are
// clamped to 0..1, stops whose offset is not a number are dropped, at most eight kept.
guikit::Gradient vertical_gradient(std::span<const guikit::GradientStop> stops);
guikit::Gradient vertical_gradient(std::initializer_list<guikit::GradientStop> stops);
// The same from the left edge (offset 0) to the right edge (offset 1).
guikit::Gradient horizontal_gradient(std::span<const guikit::GradientStop> stops);
guikit::Gradient horizontal_gradient(std::initializer_list<guikit::GradientStop> stops);

}  // namespace faceplate
