// Painting shared by the effect graph views: their texts (Geist Mono 9), the frequency grid
// at 100 Hz, 1 kHz and 10 kHz, and the round drag handle with its hover ring. UI thread,
// inside a draw pass.
#pragma once

#include <string_view>

#include "guikit/color.hpp"
#include "guikit/layout.hpp"
#include "guikit/renderer.hpp"

namespace faceplate {

// Grid lines (faint and strong) and the blue of the feedback and low-cut curves.
inline constexpr guikit::Color k_grid_faint = guikit::Color::rgb8(0x1C, 0x1F, 0x23);
inline constexpr guikit::Color k_grid_strong = guikit::Color::rgb8(0x24, 0x28, 0x2D);
inline constexpr guikit::Color k_graph_blue{0.416f, 0.616f, 0.918f, 1.0f};
inline constexpr guikit::Color k_graph_cyan = guikit::Color::rgb8(0x22, 0xC9, 0xDC);

// A text in Geist Mono, size 9, vertically centred on y, placed on x by `align`, clipped to
// `clip` (the view's bounds).
void draw_graph_text(guikit::Renderer& renderer, std::string_view text, float x, float y,
                     guikit::Alignment align, guikit::Color color, const guikit::Rectangle& clip);

// Vertical lines at 100 Hz, 1 kHz and 10 kHz of a 20 Hz..20 kHz logarithmic axis over
// `pane`, labelled "100", "1k" and "10k" in HINT, centred on the line at label_y.
void draw_frequency_grid(guikit::Renderer& renderer, const guikit::Rectangle& pane, float label_y,
                         const guikit::Rectangle& clip);

// The draggable point of the filter, delay and reverb views: a dot of radius 5, or while it
// is hovered or dragged a dot of 6.5 inside a ring of radius 11 at alpha 0.55.
void draw_drag_handle(guikit::Renderer& renderer, guikit::Point center, bool active,
                      guikit::Color color);

}  // namespace faceplate
