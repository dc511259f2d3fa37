/*
 * Plots how a reverb's response dies away over two seconds, left channel upwards and right channel
 * downwards from a centre line, with a handle that drags the pre-delay. Paint gets the curve
 * through a cache in the tree state, which is rebuilt only when the quantised settings change.
 * Paint and update place the handle with the same function, so the hit area matches the picture.
 * Without a pre-delay parameter the plot is display only.
 */
#include "faceplate/widgets/reverb_echo.hpp"

#include <algorithm>
#include <cmath>

#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_paint.hpp"

namespace faceplate {

namespace {
// The time axis spans this many seconds across the plot.
constexpr float k_axis_seconds = 2.0f;
// Levels shown below the envelope's peak.
constexpr float k_range_db = 54.0f;
}  // namespace

guikit::Element<ParamMessage> ReverbEcho::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

guikit::TreeTag ReverbEcho::tag() const {
  return guikit::TreeTag::of<State>();
}

guikit::TreeState ReverbEcho::state() const {
  return guikit::TreeState::make<State>();
}

// A rebuild simulates two seconds of sound, too much work for each repaint. The key rounds
// pre-delay to milliseconds while the simulation gets the exact value, so 0.0201 s and 0.0204 s
// share whichever curve was computed first.
const ReverbEnvelope& ReverbEcho::envelope(State::Cache& cache) const {
  const ReverbEnvelopeKey key = ReverbEnvelopeKey::of(size, damp, stereo_width, predelay, type);
  if (cache.key != key) {
    cache.envelope = simulate_reverb_envelope(key, predelay);
    cache.key = key;
    ++cache.rebuilds;
  }
  return cache.envelope;
}

guikit::Point ReverbEcho::handle_point(const GraphFrame& f) const {
  // std::clamp keeps a NaN pre-delay NaN, so nothing is drawn or hit for it.
  return {f.x0 + std::clamp(predelay / k_axis_seconds, 0.0f, 1.0f) * f.pw, f.y0 + f.ph / 2.0f};
}

void ReverbEcho::paint(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                       guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const State& state = tree.get<State>();
  const guikit::Rectangle bounds = layout.bounds();
  const GraphFrame f = GraphFrame::inset(bounds);
  const float ym = f.y0 + f.ph / 2.0f;
  draw_graph_well(r, bounds);

  struct TimeLine {
    float fraction;
    std::string_view label;
  };
  static constexpr TimeLine k_lines[] = {{0.25f, "0.5 s"}, {0.5f, "1.0 s"}, {0.75f, "1.5 s"}};
  for (const TimeLine& line : k_lines) {
    const float x = f.x0 + line.fraction * f.pw;
    vline(r, x, f.y0, f.ph, k_grid_faint);
    draw_graph_text(r, line.label, x, f.bottom() - 8.0f, guikit::Alignment::Center, theme::HINT,
                    bounds);
  }
  hline(r, f.x0, ym, f.pw, k_grid_strong);

  const ReverbEnvelope& bins = envelope(state.cache);
  float peak = 0.0f;
  // Both channels share one peak, which keeps their relative levels visible.
  for (const auto& bin : bins) peak = std::max({peak, bin[0], bin[1]});
  const int n = plot_columns(f.pw);
  const float half = f.ph / 2.0f - 6.0f;
  const guikit::Color first = color_a.with_alpha(0.85f);
  const guikit::Color second = color_b.with_alpha(0.85f);
  const auto height = [&](float v) {
    // Written as negated comparisons so that NaN, as well as zero, gives no bar instead of
    // reaching the division and logarithm.
    if (!(peak > 0.0f) || !(v > 0.0f)) return 0.0f;
    // The peak fills the full half height. A level 27 dB below it gives 1 - 27 / 54 = 0.5 of that,
    // and anything 54 dB or more below gives zero.
    return std::clamp(20.0f * std::log10(v / peak) / k_range_db + 1.0f, 0.0f, 1.0f) * half;
  };
  // The bins cover the same two seconds as the axis, so a column's index maps to a bin by
  // proportion alone. With fewer columns than bins, the bins in between are skipped.
  for (int i = 0; i < n && !bins.empty(); ++i) {
    // The bin under each column's left edge.
    const std::size_t b =
        std::min(static_cast<std::size_t>(i) * k_reverb_envelope_bins / static_cast<std::size_t>(n),
                 k_reverb_envelope_bins - 1);
    const float x = f.x0 + static_cast<float>(i);
    const float hl = height(bins[b][0]);
    const float hr = height(bins[b][1]);
    // Bars of half a pixel or less are left out, so the faded tail shows the bare centre line.
    if (hl > 0.5f) fill_rect(r, {x, ym - hl, 1.0f, hl}, first);
    if (hr > 0.5f) fill_rect(r, {x, ym, 1.0f, hr}, second);
  }

  draw_graph_text(r, "L", f.right() - 4.0f, f.y0 + 8.0f, guikit::Alignment::End, color_a, bounds);
  draw_graph_text(r, "R", f.right() - 4.0f, f.bottom() - 22.0f, guikit::Alignment::End, color_b,
                  bounds);

  const guikit::Point handle = handle_point(f);
  vline(r, handle.x, f.y0, f.ph, theme::TEXT_MUTED.with_alpha(0.5f));
  if (predelay_param) {
    draw_drag_handle(r, handle, state.gesture.drag.dragging || state.gesture.drag.hovered, color_a);
  }
}

void ReverbEcho::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                        guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  if (!predelay_param) return;
  State& state = tree.get<State>();
  const guikit::Rectangle bounds = layout.bounds();
  const GraphFrame f = GraphFrame::inset(bounds);
  const guikit::Point handle = handle_point(f);
  const HandleParams params{predelay_param, nullptr};
  const std::optional<HandleEvent> result =
      handle_gestures(state.gesture, event, cursor, bounds, {&handle, 1}, {&params, 1}, shell);
  if (!result || result->kind != HandleEvent::Kind::Dragged) return;
  plugkit::FloatParam& param = *state.gesture.params[0];
  // The inverse of handle_point: a quarter of the way across gives 2 * 0.25 = 0.5 s. Positions
  // left of the plot count as zero; the right side isn't limited here.
  const float t = std::max(k_axis_seconds * (result->position.x - f.x0) / f.pw, 0.0f);
  set_param_if_changed(shell.messages(), param, param.range().normalize(t));
}

guikit::Interaction ReverbEcho::mouse_interaction(const guikit::Tree& tree, guikit::Layout,
                                                  guikit::Cursor, const guikit::Rectangle&) const {
  if (!predelay_param) return guikit::Interaction::None;
  return handle_interaction(tree.get<State>().gesture.drag);
}

}  // namespace faceplate
