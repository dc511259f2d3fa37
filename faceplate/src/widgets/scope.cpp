/*
 * Draws a live waveform from a shared sample ring as one vertical bar per pixel column. Refresh
 * events make update request a repaint, and each draw takes a single snapshot, so all columns show
 * the same window. Without a ring only the well and the centre line appear.
 */
#include "faceplate/widgets/scope.hpp"

#include "faceplate/paint.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "faceplate/widgets/live_redraw.hpp"

#include <guikit/renderer.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace faceplate {

guikit::Node Scope::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node(limits.resolve(size(), {0, 0}));
}

void Scope::update(guikit::Tree&, const guikit::Event& event, guikit::Layout layout, guikit::Cursor,
                   guikit::Shell& shell, const guikit::Rectangle&) {
  redraw_on_refresh(event, layout.bounds(), shell);
}

void Scope::draw(const guikit::Tree&, guikit::Renderer& renderer, const guikit::DrawStyle&,
                 guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const guikit::Rectangle b = layout.bounds();
  draw_graph_well(renderer, b);
  const GraphFrame f = GraphFrame::inset(b);
  const float x0 = f.x0;
  const float y0 = f.y0;
  const float pw = f.pw;
  const float ph = f.ph;
  const float yc = y0 + ph / 2.0f;
  fill_rect(renderer, {x0, yc - 0.5f, pw, 1.0f}, theme::SURFACE);
  if (!ring_) return;

  constexpr std::size_t k_samples = sigwork::OscBuffer::k_window;
  const std::array<float, k_samples> samples = ring_->snapshot();
  const float amplitude = 0.45f * ph;
  const auto columns = static_cast<std::size_t>(pw);
  float previous_top = yc;
  float previous_bottom = yc;
  for (std::size_t i = 0; i < columns; ++i) {
    // Neighbouring ranges meet without gaps or overlap: 1000 samples over 300 columns would give
    // 0-2, 3-5, then 6-9. With more columns than samples some ranges are empty and rest on the
    // centre line.
    const std::size_t from = i * k_samples / columns;
    const std::size_t to = std::min((i + 1) * k_samples / columns, k_samples);
    float top = yc;
    float bottom = yc;
    if (from < to) {
      // Starting at the opposite limits lets the first clamped sample set both ends.
      float lo = 1.0f;
      float hi = -1.0f;
      for (std::size_t k = from; k < to; ++k) {
        const float v = std::clamp(samples[k], -1.0f, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      top = yc - hi * amplitude;
      bottom = yc - lo * amplitude;
    }
    if (i == 0) {
      previous_top = top;
      previous_bottom = bottom;
    }
    // Stretches the bar to touch its neighbour so steep waves stay connected: after a column
    // spanning 10 to 20, one spanning 30 to 40 is drawn from 20 to 40.
    const float y1 = std::min(top, previous_bottom);
    const float y2 = std::max(bottom, previous_top);
    fill_rect(renderer, {x0 + static_cast<float>(i), y1, 1.0f, std::max(y2 - y1, 1.5f)}, color_);
    // Stores the unstretched span, so one stretch doesn't carry over into the next column.
    previous_top = top;
    previous_bottom = bottom;
  }
}

}  // namespace faceplate
