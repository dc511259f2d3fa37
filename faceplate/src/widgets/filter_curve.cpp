/*
 * Plots a filter's level against frequency and, when cutoff_param is set, adds one handle that
 * drags cutoff and resonance. The curve and the handle are both computed from the plain fields
 * mode, cutoff and resonance through filter_curve_level_db, while drags write to the parameters.
 * The cutoff follows the pointer directly; the resonance moves relative to values stored in the
 * tree state on Pressed, so a press has to come before a drag. handle_gestures keeps that order.
 */
#include "faceplate/widgets/filter_curve.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "faceplate/widgets/graph_paint.hpp"
#include "sigwork/dsp/numeric.hpp"

namespace faceplate {

namespace {
// The level axis: +12 dB at the top of the plot, 60 dB down to the bottom.
constexpr float k_top_db = 12.0f;
constexpr float k_span_db = 60.0f;
// Pointer travel that moves the resonance across its whole range.
constexpr float k_resonance_travel = 160.0f;
}  // namespace

float filter_curve_level_db(std::uint8_t mode, float cutoff_hz, float resonance, float freq_hz) {
  const double fc = sigwork::max_or_floor(cutoff_hz, 20.0f);
  // Resonance 0 to 1 maps to a q of 0.5 to 20; 0.5 gives 10.25.
  const double q = 0.5 + 19.5 * sigwork::clamp_or_low(resonance, 0.0f, 1.0f);
  const double b = freq_hz / fc;
  const double c = 1.0 - b * b;
  // d is the size of the second-order denominator. At the cutoff b = 1 and c = 0, so d = 1 / q and
  // the default mode peaks at q: 10.25 is about +20 dB.
  const double d = std::sqrt((b / q) * (b / q) + c * c);
  double magnitude = 0.0;
  // A vanishing d, or a NaN one, skips the division and leaves the magnitude at 0.
  if (d >= 1e-9) {
    // Mode 1 passes highs, 2 passes the band around the cutoff and is 0 dB there for any q, 3
    // drops to zero at the cutoff, and the rest pass lows.
    switch (mode) {
      case 1:
        magnitude = b * b / d;
        break;
      case 2:
        magnitude = (b / q) / d;
        break;
      case 3:
        magnitude = std::fabs(c) / d;
        break;
      default:
        magnitude = 1.0 / d;
        break;
    }
  }
  // The 1e-9 floor stops the logarithm at -180 dB instead of minus infinity.
  return static_cast<float>(20.0 * std::log10(std::max(magnitude, 1e-9)));
}

guikit::Element<ParamMessage> FilterCurve::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

// The result is not limited to the plot, so callers clamp it: +12 dB gives the top edge, -48 dB
// the bottom, and a higher peak lies above y0.
float FilterCurve::level_y(const GraphFrame& f, float freq_hz) const {
  return f.y0 +
         f.ph * (k_top_db - filter_curve_level_db(mode, cutoff, resonance, freq_hz)) / k_span_db;
}

guikit::Point FilterCurve::handle_point(const GraphFrame& f) const {
  // The level at the cutoff leaves the plot (a resonant peak above the top, a notch's floor
  // far below); the handle is kept on the plot's edge, where it is drawn and grabbed. Its
  // drags do not depend on where it sits: the cutoff follows the pointer, the resonance moves
  // relative to the press.
  return {f.x0 + freq_to_axis(cutoff) * f.pw, std::clamp(level_y(f, cutoff), f.y0, f.bottom())};
}

guikit::TreeTag FilterCurve::tag() const {
  return guikit::TreeTag::of<State>();
}

guikit::TreeState FilterCurve::state() const {
  return guikit::TreeState::make<State>();
}

void FilterCurve::paint(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                        guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const State& state = tree.get<State>();
  const guikit::Rectangle bounds = layout.bounds();
  const GraphFrame f = GraphFrame::inset(bounds);
  draw_graph_well(r, bounds);
  // This line is 0 dB: 12 / 60 = 0.2 of the height from the top.
  hline(r, f.x0, f.y0 + 0.2f * f.ph, f.pw, k_grid_faint);
  const float xc = f.x0 + freq_to_axis(cutoff) * f.pw;
  vline(r, xc, f.y0, f.ph, k_grid_strong);

  const int n = plot_columns(f.pw);
  const float yb = f.bottom();
  const guikit::Color fill = color.with_alpha(0.12f);
  std::vector<guikit::Point> curve;
  curve.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float px = f.x0 + static_cast<float>(i);
    const float py = std::clamp(level_y(f, axis_to_freq(static_cast<float>(i) / f.pw)), f.y0, yb);
    if (yb - py > 0.5f) fill_rect(r, {px, py, 1.0f, yb - py}, fill);
    curve.push_back({px, py});
  }
  stroke_polyline(r, std::move(curve), 1.75f, color);

  if (cutoff_param) {
    // With a single handle, any stored index means this one, so no comparison is needed.
    draw_drag_handle(r, handle_point(f), state.gesture.drag.dragging || state.gesture.drag.hovered,
                     color);
  }
}

void FilterCurve::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                         guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  if (!cutoff_param) return;
  State& state = tree.get<State>();
  const guikit::Rectangle bounds = layout.bounds();
  const GraphFrame f = GraphFrame::inset(bounds);
  const guikit::Point handle = handle_point(f);
  const HandleParams params{cutoff_param, resonance_param};
  // The one handle goes in as spans of length one, so the event's index is 0.
  const std::optional<HandleEvent> result =
      handle_gestures(state.gesture, event, cursor, bounds, {&handle, 1}, {&params, 1}, shell);
  if (!result) return;
  if (result->kind == HandleEvent::Kind::Pressed) {
    state.drag_start_y = result->position.y;
    // Without a resonance parameter the 0 is never read, as the drag branch tests the pointer
    // first.
    state.start_resonance = resonance_param ? resonance_param->normalized_value() : 0.0f;
  } else if (result->kind == HandleEvent::Kind::Dragged) {
    auto [cutoff_p, resonance_p] = state.gesture.params;
    MessageList& list = shell.messages();
    const float t = std::clamp((result->position.x - f.x0) / f.pw, 0.0f, 1.0f);
    set_param_if_changed(list, *cutoff_p, cutoff_p->range().normalize(axis_to_freq(t)));
    if (resonance_p) {
      // Upward travel raises the value: from 0.3, a drag 80 pixels up gives 0.3 + 80 / 160 = 0.8.
      // The sum always starts from the press, so rounding does not build up over many moves.
      const float v = std::clamp(
          state.start_resonance + (state.drag_start_y - result->position.y) / k_resonance_travel,
          0.0f, 1.0f);
      set_param_if_changed(list, *resonance_p, v);
    }
  }
}

guikit::Interaction FilterCurve::mouse_interaction(const guikit::Tree& tree, guikit::Layout,
                                                   guikit::Cursor, const guikit::Rectangle&) const {
  if (!cutoff_param) return guikit::Interaction::None;
  return handle_interaction(tree.get<State>().gesture.drag);
}

}  // namespace faceplate
