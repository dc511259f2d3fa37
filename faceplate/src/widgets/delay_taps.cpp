/*
 * Shows a delay's dry sound and repeats as bars on a time axis, optionally with the response of
 * its feedback filter below, and lets handles on both be dragged. Painting and event handling
 * derive the same geometry and handle list from the bounds, so what is drawn matches what can be
 * grabbed. On a drag, the pointer position is turned back into parameter values by the inverse of
 * the drawing formulas, and changes go out through the shell's message list. The handle being
 * dragged and its gesture stay in the widget tree between events.
 */
#include "faceplate/widgets/delay_taps.hpp"

#include <algorithm>
#include <cmath>

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "faceplate/widgets/graph_paint.hpp"
#include "sigwork/dsp/numeric.hpp"
#include "sigwork/dsp/one_pole.hpp"
#include "sigwork/effects/delay.hpp"

namespace faceplate {

namespace {

constexpr float k_display_rate = 48000.0f;
// The shortest time axis, in seconds; update applies the same minimum when it converts a drag back
// to a time.
constexpr float k_min_span = 0.6f;
// Echo levels: 0 dB at the top of the bars' range, -48 dB at the baseline.
constexpr float k_level_range_db = 48.0f;
// The loop filter pane's level axis: +6 dB at the top, -36 dB at the bottom.
constexpr float k_loop_top_db = 6.0f;
constexpr float k_loop_span_db = 42.0f;

// A linear level as a 0..1 bar fraction (0 for silence).
float level_fraction(float g) {
  // A level of 0.5 is about -6 dB, so the fraction is -6 / 48 + 1 = 0.875. For level 0 the
  // logarithm is minus infinity, which ends at the lower limit.
  return sigwork::clamp_or_low(20.0f * std::log10(g) / k_level_range_db + 1.0f, 0.0f, 1.0f);
}

// Full level fills 90 % of the pane height d, and even the quietest bar keeps 1 pixel. The Echo
// branch of update undoes the 0.9.
float bar_height(float d, float m) {
  return std::max(0.9f * d * m, 1.0f);
}

float loop_db(sigwork::DelayCutCoefficients c, float hz) {
  // The floor of 1e-6 stops the curve at -120 dB, so a response of zero never reaches the
  // logarithm.
  return 20.0f * std::log10(std::max(sigwork::delay_loop_response(c, hz, k_display_rate), 1e-6f));
}

float echo_feedback(float feedback) {
  // Staying below 1 makes successive repeats fall in level.
  return sigwork::clamp_or_low(feedback, 0.0f, 0.99f);
}

// The largest plain value of a parameter: its range's top snapped to its step.
float top_value(const plugkit::FloatParam& p) {
  return p.range().snap_to_step(p.range().max(), p.step_size());
}

}  // namespace

// Splits the view into the echo pane and, when there is a low cut parameter, a filter pane. With
// ph = 200 the echoes get 116, the filter starts 148 below the frame's top and is 48 high, which
// leaves room for its captions between the panes.
DelayTaps::Geometry DelayTaps::geometry(const guikit::Rectangle& bounds) const {
  Geometry g;
  g.frame = GraphFrame::inset(bounds);
  const GraphFrame& f = g.frame;
  g.loop_filter = low_cut_param != nullptr;
  if (g.loop_filter) {
    g.echo_height = std::round(0.58f * f.ph);
    g.filter_top = f.y0 + g.echo_height + 32.0f;
    g.filter_height = std::max(f.ph - g.echo_height - 36.0f, 1.0f);
  } else {
    g.echo_height = f.ph;
  }
  g.baseline = f.y0 + g.echo_height;
  // With a time parameter the axis covers the parameter's whole range and so stays still while the
  // time is dragged. Otherwise it follows the time: 0.5 s gives 3.25 s, within limits of 0.6 and 8
  // s.
  g.span = time_param
               ? std::max(top_value(*time_param), k_min_span)
               : std::min(std::max(k_min_span, 6.5f * sigwork::max_or_floor(time, 0.001f)), 8.0f);
  return g;
}

// The order of the result matters: its indices identify the handles to the gesture code and to the
// highlighting in paint. Each group is present only if its parameters are.
std::vector<DelayTaps::HandlePoint> DelayTaps::handles(const Geometry& g) const {
  std::vector<HandlePoint> points;
  const GraphFrame& f = g.frame;
  if (time_param) {
    const float x = f.x0 + sigwork::max_or_floor(time, 0.001f) / g.span * f.pw;
    const float m = level_fraction(echo_feedback(feedback));
    // This is the top of the first repeat: one delay time to the right, at the level after one
    // pass of the feedback. With no feedback that bar is missing, but the handle remains 1 pixel
    // above the baseline.
    points.push_back({Handle::Echo, {x, g.baseline - bar_height(g.echo_height, m)}});
  }
  if (low_cut_param && high_cut_param) {
    const sigwork::DelayCutCoefficients c = sigwork::delay_cut_coefficients(
        low_cut_param->value(), high_cut_param->value(), k_display_rate);
    for (Handle h : {Handle::LowCut, Handle::HighCut}) {
      const float hz = (h == Handle::LowCut ? low_cut_param : high_cut_param)->value();
      // Each cut handle sits on the one-pass curve at its own frequency. Both cuts shape that
      // curve, so moving one can also raise or lower the other handle.
      points.push_back({h,
                        {f.x0 + freq_to_axis(hz) * f.pw,
                         g.filter_top + db_to_axis(loop_db(c, hz), k_loop_top_db, k_loop_span_db) *
                                            g.filter_height}});
    }
  }
  return points;
}

std::vector<DelayTaps::EchoBar> DelayTaps::echo_bars(const Geometry& g) const {
  const GraphFrame& f = g.frame;
  // The narrower the loop band, the faster the repeats shift towards the blue.
  float shift = 0.12f;
  if (g.loop_filter && high_cut_param) {
    // The band's share of the three decades from 20 Hz to 20 kHz, on a log scale. From 200 to 2000
    // Hz it is 1/3, so shift becomes 0.12 + 0.5 x 2/3, about 0.45.
    const float band =
        std::log(high_cut_param->value() / sigwork::max_or_floor(low_cut_param->value(), 20.0f)) /
        std::log(1000.0f);
    shift += 0.5f * sigwork::clamp_or_low(1.0f - band, 0.0f, 1.0f);
  }

  const float step = sigwork::max_or_floor(time, 0.001f) / g.span * f.pw;
  const float fb = echo_feedback(feedback);
  std::vector<EchoBar> bars;
  float level = 1.0f;
  // Bar 0 is the dry sound at full level; each later one is multiplied by the feedback. The loop
  // ends at the bar limit, at the right edge, or once the level is 48 dB down: feedback 0.5 gets
  // there at j = 8. Zero feedback leaves the dry bar alone.
  for (int j = 0; j < k_max_bars; ++j) {
    const float x = f.x0 + step * static_cast<float>(j);
    const float m = level_fraction(level);
    if (!(level > 0.0f) || x > f.right() || m <= 0.0f) break;
    guikit::Color c = theme::TEXT_MUTED;
    if (j > 0) {
      const float u = std::clamp(0.4f * static_cast<float>(j) * shift, 0.0f, 1.0f);
      c = mix_color(color, k_graph_blue, u).with_alpha(0.35f + 0.65f * m);
    }
    bars.push_back({x, bar_height(g.echo_height, m), c});
    level *= fb;
  }
  return bars;
}

std::vector<guikit::Point> DelayTaps::handle_points(const Geometry& g) const {
  std::vector<guikit::Point> centers;
  for (const HandlePoint& p : handles(g)) centers.push_back(p.center);
  return centers;
}

guikit::Element<ParamMessage> DelayTaps::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

guikit::TreeTag DelayTaps::tag() const {
  return guikit::TreeTag::of<State>();
}

guikit::TreeState DelayTaps::state() const {
  return guikit::TreeState::make<State>();
}

void DelayTaps::paint(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                      guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const HandleDragState& state = tree.get<State>().gesture.drag;
  const guikit::Rectangle bounds = layout.bounds();
  const Geometry g = geometry(bounds);
  const GraphFrame& f = g.frame;
  const float d = g.echo_height;
  const float yb = g.baseline;
  draw_graph_well(r, bounds);

  // Quarter-second grid; whole seconds brighter.
  for (int k = 1; 0.25f * static_cast<float>(k) < g.span; ++k) {
    const float t = 0.25f * static_cast<float>(k);
    const float fraction = t - std::floor(t);
    const bool whole = fraction < 0.001f || fraction > 0.999f;
    vline(r, f.x0 + t / g.span * f.pw, f.y0, d, whole ? k_grid_strong : k_grid_faint);
  }
  fill_rect(r, {f.x0, yb - 1.0f, f.pw, 1.0f}, k_grid_strong);

  std::vector<guikit::Point> echoes;
  const std::vector<EchoBar> bars = echo_bars(g);
  for (std::size_t j = 0; j < bars.size(); ++j) {
    const EchoBar& bar = bars[j];
    fill_rounded(r, {bar.x - 1.5f, yb - bar.height, 3.0f, bar.height}, 1.5f, bar.color);
    fill_dot(r, bar.x, yb - bar.height, 3.0f, bar.color);
    // The repeats, not the dry sound, are joined by a line.
    if (j > 0) echoes.push_back({bar.x, yb - bar.height});
  }
  // A line needs two repeats; the points are moved out because they are not used again.
  if (echoes.size() >= 2) stroke_polyline(r, std::move(echoes), 1.0f, color.with_alpha(0.5f));

  if (g.loop_filter && high_cut_param) {
    const float ft = g.filter_top;
    const float fh = g.filter_height;
    const sigwork::DelayCutCoefficients c = sigwork::delay_cut_coefficients(
        low_cut_param->value(), high_cut_param->value(), k_display_rate);
    draw_graph_text(r, "Feedback loop filter", f.x0, ft - 14.0f, guikit::Alignment::Start,
                    theme::TEXT_DIM, bounds);
    draw_graph_text(r, "three passes", f.right(), ft - 14.0f, guikit::Alignment::End, k_graph_blue,
                    bounds);
    // Placed left of the other caption by its estimated width: 12 characters x 9 x 0.6 = 64.8,
    // plus a gap of 12.
    draw_graph_text(r, "one pass", f.right() - estimate_text_width("three passes", 9.0f) - 12.0f,
                    ft - 14.0f, guikit::Alignment::End, color, bounds);
    draw_frequency_grid(r, {f.x0, ft, f.pw, fh}, ft + fh + 8.0f, bounds);
    // The 0 dB line: the axis starts at +6 dB and spans 42, so 0 dB lies 6 / 42 = 1/7 of the way
    // down.
    hline(r, f.x0, ft + fh / 7.0f, f.pw, k_grid_strong);

    const int n = plot_columns(f.pw);
    struct Pass {
      float passes;
      float width;
      guikit::Color color;
    };
    // Three trips round the loop triple the decibels, so -4 dB becomes -12. The one-pass curve
    // comes second and is therefore drawn on top.
    const Pass passes[] = {{3.0f, 1.5f, k_graph_blue.with_alpha(0.9f)}, {1.0f, 1.75f, color}};
    for (const Pass& p : passes) {
      std::vector<guikit::Point> curve;
      curve.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const float hz = axis_to_freq(std::clamp(static_cast<float>(i) / f.pw, 0.0f, 1.0f));
        curve.push_back(
            {f.x0 + static_cast<float>(i),
             ft + db_to_axis(p.passes * loop_db(c, hz), k_loop_top_db, k_loop_span_db) * fh});
      }
      stroke_polyline(r, std::move(curve), p.width, p.color);
    }
  }

  const std::vector<guikit::Point> points = handle_points(g);
  for (std::size_t k = 0; k < points.size(); ++k) {
    // k counts through the same handles() order that update hands to the gesture code, so the
    // stored dragging and hovered indices fit here.
    draw_drag_handle(r, points[k], state.dragging == k || state.hovered == k, color);
  }
}

// The first parameter follows horizontal movement and the second vertical movement; the cut
// handles have no second one.
HandleParams DelayTaps::handle_params(Handle handle) const {
  switch (handle) {
    case Handle::Echo:
      return {time_param, feedback_param};
    case Handle::LowCut:
      return {low_cut_param, nullptr};
    case Handle::HighCut:
      break;
  }
  return {high_cut_param, nullptr};
}

void DelayTaps::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                       guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  State& state = tree.get<State>();
  // A running drag ends even when the view has become display-only meanwhile.
  if (!interactive() && !state.gesture.drag.dragging) return;
  const guikit::Rectangle bounds = layout.bounds();
  const Geometry g = geometry(bounds);
  // Points, centres and parameters run in parallel, so one index selects the same handle in all
  // three.
  const std::vector<HandlePoint> points = handles(g);
  std::vector<guikit::Point> centers;
  std::vector<HandleParams> params;
  for (const HandlePoint& p : points) {
    centers.push_back(p.center);
    params.push_back(handle_params(p.handle));
  }
  const std::optional<HandleEvent> result =
      handle_gestures(state.gesture, event, cursor, bounds, centers, params, shell);
  if (!result) return;
  if (result->kind == HandleEvent::Kind::Pressed) {
    // Kept as a handle kind because the drag branch below chooses its conversion by kind, not by
    // the index in a list that is rebuilt for each event.
    state.dragged = points[result->index].handle;
    return;
  }
  if (result->kind != HandleEvent::Kind::Dragged) return;
  // Taken from the gesture state and not from the list just built, so the drag keeps to the
  // parameters held there.
  plugkit::FloatParam* first = state.gesture.params[0];
  if (!first) return;
  MessageList& list = shell.messages();
  const GraphFrame& f = g.frame;
  // Position along the axis, outside 0..1 when the pointer leaves the plot; each branch limits it
  // in its own way.
  const float u = (result->position.x - f.x0) / f.pw;
  if (state.dragged == Handle::Echo) {
    // Uses the same span as geometry does for a time parameter, so the handle stays under the
    // pointer: on a 2 s axis, u = 0.25 gives 0.5 s. Left of the axis the time stops at 0.
    const float t = std::max(u * std::max(top_value(*first), k_min_span), 0.0f);
    set_param_if_changed(list, *first, first->range().normalize(t));
    if (plugkit::FloatParam* fb_param = state.gesture.params[1]) {
      const float v =
          std::clamp((g.baseline - result->position.y) / (0.9f * g.echo_height), 0.0f, 1.0f);
      // Inverts level_fraction: v = 0.875 gives -6 dB, a feedback of about 0.5. The baseline
      // stands for -48 dB, about 0.004 before it is normalised.
      const float fb = std::pow(10.0f, (v - 1.0f) * k_level_range_db / 20.0f);
      set_param_if_changed(list, *fb_param, fb_param->range().normalize(fb));
    }
  } else {
    // Clamped so that a pointer outside the plot gives the lowest or highest frequency of the
    // axis.
    const float hz = axis_to_freq(std::clamp(u, 0.0f, 1.0f));
    set_param_if_changed(list, *first, first->range().normalize(hz));
  }
}

guikit::Interaction DelayTaps::mouse_interaction(const guikit::Tree& tree, guikit::Layout,
                                                 guikit::Cursor, const guikit::Rectangle&) const {
  const HandleDragState& state = tree.get<State>().gesture.drag;
  // A running drag keeps its pointer shape even if the view is no longer interactive, in line with
  // update, which still handles that drag.
  if (!interactive() && !state.dragging) return guikit::Interaction::None;
  return handle_interaction(state);
}

}  // namespace faceplate
