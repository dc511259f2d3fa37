/*
 * Stateless drawing helpers for graphs: small monospaced labels, vertical frequency lines and a
 * round drag handle.
 */
#include "faceplate/widgets/graph_paint.hpp"

#include <numbers>

#include "faceplate/paint.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_axes.hpp"

namespace faceplate {

void draw_graph_text(guikit::Renderer& renderer, std::string_view text, float x, float y,
                     guikit::Alignment align, guikit::Color color, const guikit::Rectangle& clip) {
  draw_text_label(renderer, text, guikit::Font::mono(), 9.0f, x, y, align, color, clip);
}

void draw_frequency_grid(guikit::Renderer& renderer, const guikit::Rectangle& pane, float label_y,
                         const guikit::Rectangle& clip) {
  struct Line {
    float hz;
    std::string_view label;
  };
  static constexpr Line k_lines[] = {{100.0f, "100"}, {1000.0f, "1k"}, {10000.0f, "10k"}};
  for (const Line& line : k_lines) {
    // Uses the shared logarithmic mapping, so the lines match curves plotted with it across the
    // same pane: 1 kHz falls at log(50) / log(1000), about 0.57 of the width. clip applies to the
    // labels, not to the lines.
    const float x = pane.x + freq_to_axis(line.hz) * pane.width;
    vline(renderer, x, pane.y, pane.height, k_grid_faint);
    draw_graph_text(renderer, line.label, x, label_y, guikit::Alignment::Center, theme::HINT, clip);
  }
}

void draw_drag_handle(guikit::Renderer& renderer, guikit::Point center, bool active,
                      guikit::Color color) {
  // The ring is drawn before the dot and lies outside it, at radius 11 against 6.5, so it needs
  // free space around the centre.
  if (active) {
    stroke_arc(renderer, center.x, center.y, 11.0f, 0.0f, 2.0f * std::numbers::pi_v<float>, 1.5f,
               color.with_alpha(0.55f));
  }
  fill_dot(renderer, center.x, center.y, active ? 6.5f : 5.0f, color);
}

}  // namespace faceplate
