/*
 * Draws an equalizer's response with a draggable handle per band, and turns drags into parameter
 * changes. band maps a handle index to its frequency and gain parameters, and painting, hit
 * testing and dragging all go through it, so the indices agree. paint and update each rebuild the
 * frame and the handle points from the layout and the current values, so a handle is grabbed where
 * it is drawn. The tree keeps just the gesture state between events.
 */
#include "faceplate/widgets/eq_curve.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "faceplate/widgets/graph_paint.hpp"
#include "sigwork/effects/eq.hpp"

namespace faceplate {

namespace {

// The response is computed for this fixed sample rate, whatever rate the audio runs at.
constexpr float k_display_rate = 48000.0f;
// The gain axis: +24 dB at the top of the plot, -24 dB at the bottom.
constexpr float k_top_db = 24.0f;
constexpr float k_span_db = 48.0f;

sigwork::EqValues current_values(const sigwork::EqParams& eq) {
  return {eq.lcut.value(), eq.lfreq.value(), eq.lgain.value(), eq.mfreq.value(), eq.mgain.value(),
          eq.mq.value(),   eq.hfreq.value(), eq.hgain.value(), eq.hcut.value()};
}

}  // namespace

guikit::Element<ParamMessage> EqCurve::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

// The first and last bands have no gain parameter; callers test for that null. An index above 3
// falls to hcut.
EqCurve::Band EqCurve::band(std::size_t index) const {
  switch (index) {
    case 0:
      return {&eq_->lcut, nullptr};
    case 1:
      return {&eq_->lfreq, &eq_->lgain};
    case 2:
      return {&eq_->mfreq, &eq_->mgain};
    case 3:
      return {&eq_->hfreq, &eq_->hgain};
    default:
      return {&eq_->hcut, nullptr};
  }
}

bool EqCurve::band_active(std::size_t index) const {
  const Band b = band(index);
  if (b.gain) return std::fabs(b.gain->value()) > 0.01f;
  // A cut at either end of its range is off.
  const float n = b.freq->range().normalize(b.freq->value());
  return n > 0.001f && n < 0.999f;
}

std::array<guikit::Point, EqCurve::k_handle_count> EqCurve::handle_points(
    const GraphFrame& f) const {
  std::array<guikit::Point, k_handle_count> points;
  for (std::size_t k = 0; k < k_handle_count; ++k) {
    const Band b = band(k);
    // A band without gain sits at 0 dB: (24 - 0) / 48 = 0.5, the middle line.
    const float gain = b.gain ? b.gain->value() : 0.0f;
    points[k] = {f.x0 + freq_to_axis(b.freq->value()) * f.pw,
                 f.y0 + db_to_axis(gain, k_top_db, k_span_db) * f.ph};
  }
  return points;
}

guikit::TreeTag EqCurve::tag() const {
  return guikit::TreeTag::of<EqCurve>();
}

guikit::TreeState EqCurve::state() const {
  return guikit::TreeState::make<HandleGestureState>();
}

void EqCurve::paint(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                    guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const HandleDragState& state = tree.get<HandleGestureState>().drag;
  const guikit::Rectangle bounds = layout.bounds();
  const GraphFrame f = GraphFrame::inset(bounds);
  draw_graph_well(r, bounds);

  draw_frequency_grid(r, {f.x0, f.y0, f.pw, f.ph}, f.y0 + f.ph - 8.0f, bounds);
  struct GainLine {
    float fraction;
    std::string_view label;
  };
  // Fractions follow from the gain axis: (24 - 12) / 48 = 0.25 and (24 + 12) / 48 = 0.75. They
  // must change along with k_top_db and k_span_db.
  static constexpr GainLine k_gain_lines[] = {{0.25f, "+12"}, {0.75f, "-12"}};
  for (const GainLine& g : k_gain_lines) {
    const float y = f.y0 + g.fraction * f.ph;
    hline(r, f.x0, y, f.pw, k_grid_faint);
    draw_graph_text(r, g.label, f.x0 + 4.0f, y - 7.0f, guikit::Alignment::Start, theme::HINT,
                    bounds);
  }
  const float ymid = f.y0 + 0.5f * f.ph;
  hline(r, f.x0, ymid, f.pw, k_grid_strong);

  const sigwork::EqValues values = current_values(*eq_);
  const int n = plot_columns(f.pw);
  std::vector<guikit::Point> curve;
  curve.reserve(static_cast<std::size_t>(n));
  const guikit::Color fill = color_.with_alpha(0.12f);
  for (int i = 0; i < n; ++i) {
    // The cap keeps a column beyond the plot width at t = 1, which is 20 kHz.
    const float t = std::min(static_cast<float>(i) / f.pw, 1.0f);
    const float db = sigwork::eq_response_db(values, axis_to_freq(t), k_display_rate);
    const float px = f.x0 + static_cast<float>(i);
    const float py = f.y0 + db_to_axis(db, k_top_db, k_span_db) * f.ph;
    // Each column is filled between the curve and the 0 dB line, on either side of it: with ymid
    // 100, a py of 40 fills 60 pixels down from 40, and a py of 130 fills 30 down from 100. Gaps
    // of half a pixel or less are left empty.
    if (std::fabs(py - ymid) > 0.5f) {
      fill_rect(r, {px, std::min(py, ymid), 1.0f, std::fabs(py - ymid)}, fill);
    }
    curve.push_back({px, py});
  }
  stroke_polyline(r, std::move(curve), 1.75f, color_);

  const auto points = handle_points(f);
  for (std::size_t k = 0; k < k_handle_count; ++k) {
    // An empty optional equals no index, so an idle graph lifts no handle.
    const bool lifted = state.dragging == k || state.hovered == k;
    fill_dot(r, points[k].x, points[k].y, lifted ? 6.0f : 4.5f,
             band_active(k) ? color_ : theme::LAMP_OFF);
  }
}

void EqCurve::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                     guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  HandleGestureState& state = tree.get<HandleGestureState>();
  const guikit::Rectangle bounds = layout.bounds();
  const GraphFrame f = GraphFrame::inset(bounds);
  const auto points = handle_points(f);
  std::array<HandleParams, k_handle_count> params;
  for (std::size_t k = 0; k < k_handle_count; ++k) params[k] = {band(k).freq, band(k).gain};
  const std::optional<HandleEvent> result =
      handle_gestures(state, event, cursor, bounds, points, params, shell);
  // Press, release and double click are finished inside handle_gestures; a drag is the one event
  // that still needs values.
  if (!result || result->kind != HandleEvent::Kind::Dragged) return;
  auto [freq, gain] = state.params;
  MessageList& list = shell.messages();
  const float t = std::clamp((result->position.x - f.x0) / f.pw, 0.0f, 1.0f);
  // The pointer is read on the logarithmic axis first, then normalized through the parameter's own
  // range. The middle of the plot, t = 0.5, is about 632 Hz. freq needs no null check, as band
  // gives one for each index.
  set_param_if_changed(list, *freq, freq->range().normalize(axis_to_freq(t)));
  if (gain) {
    const float u = std::clamp((result->position.y - f.y0) / f.ph, 0.0f, 1.0f);
    // Inverse of the gain mapping in handle_points: u = 0 gives +24 dB, 0.25 gives +12 and 1 gives
    // -24. The 0.5 holds only while the axis is symmetric around 0 dB.
    set_param_if_changed(list, *gain, gain->range().normalize((0.5f - u) * k_span_db));
  }
}

guikit::Interaction EqCurve::mouse_interaction(const guikit::Tree& tree, guikit::Layout,
                                               guikit::Cursor, const guikit::Rectangle&) const {
  return handle_interaction(tree.get<HandleGestureState>().drag);
}

}  // namespace faceplate
