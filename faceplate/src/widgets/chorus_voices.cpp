/*
 * Plots the delay time of each chorus voice over the last three seconds, with the present at the
 * right edge, and adds a small tone curve when the wet signal is filtered. Events reach a
 * ViewClock held in the widget tree, and painting reads its elapsed time. Each trace is computed
 * afresh from that time and the current settings, so no past values are stored and a changed
 * setting redraws the whole history at once.
 */
#include "faceplate/widgets/chorus_voices.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_paint.hpp"
#include "faceplate/widgets/live_redraw.hpp"
#include "faceplate/widgets/view_lfo.hpp"
#include "sigwork/effects/chorus.hpp"

namespace faceplate {

namespace {
// The delay axis spans 0..40 ms; the traces show the last 3 seconds.
constexpr float k_axis_ms = 40.0f;
constexpr float k_history_s = 3.0f;
// Pixels between the points of a trace.
constexpr int k_trace_step = 3;
}  // namespace

// Keeps the count within what the plot can show: 0 is drawn as one voice and 7 as four.
int ChorusVoices::drawn_voices(std::uint8_t voices) {
  return std::clamp<int>(voices, 1, 4);
}

std::string ChorusVoices::caption(int voices) {
  return std::to_string(voices) + (voices == 1 ? " voice" : " voices");
}

guikit::Element<ParamMessage> ChorusVoices::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

guikit::TreeTag ChorusVoices::tag() const {
  return guikit::TreeTag::of<ChorusVoices>();
}

// The clock lives in the tree rather than in the widget, whose paint method is const and can only
// read it.
guikit::TreeState ChorusVoices::state() const {
  return guikit::TreeState::make<ViewClock>();
}

void ChorusVoices::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                          guikit::Cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  tree.get<ViewClock>().observe(event);
  redraw_on_refresh(event, layout.bounds(), shell);
}

void ChorusVoices::paint(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                         guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const guikit::Rectangle b = layout.bounds();
  const float x0 = b.x + 38.0f;
  const float y0 = b.y + 22.0f;
  // The plot starts 38 from the left and ends 12 before the right edge: a width of 300 leaves 250.
  // The lower limits keep both sizes at 1 or more in tiny views, which matters because pw is a
  // divisor below.
  const float pw = std::max(std::max(b.width - 16.0f, 1.0f) - 34.0f, 1.0f);
  const float ph = std::max(std::max(b.height - 16.0f, 1.0f) - 22.0f, 1.0f);
  // Not clamped: delays above 40 ms leave the plot.
  const auto yv = [&](float ms) { return y0 + ph * (1.0f - ms / k_axis_ms); };
  draw_graph_well(r, b);

  for (int v = 0; v <= 40; v += 10) {
    const float y = yv(static_cast<float>(v));
    hline(r, x0, y, pw, k_grid_faint);
    draw_graph_text(r, std::to_string(v), x0 - 6.0f, y, guikit::Alignment::End, theme::HINT, b);
  }
  draw_graph_text(r, "delay (ms)", b.x + 8.0f, b.y + 12.0f, guikit::Alignment::Start,
                  theme::TEXT_DIM, b);
  draw_graph_text(r, "now", x0 + pw, b.y + 12.0f, guikit::Alignment::End, theme::TEXT_DIM, b);

  // Limits the sweep so that an LFO within -1..1 does not take the delay below 1 ms: delay 5 with
  // depth 6 gives a swing of 4, so 1..9 ms. A delay under 1 ms gets no swing.
  const float swing = std::min(depth, std::max(delay - 1.0f, 0.0f));
  if (drift > 0.0f) {
    // Drift may use only what the swing leaves above 1 ms: with delay 5, swing 3 and drift 1, the
    // band is 1 ms and not 1.6.
    const float band = std::min(1.6f * drift, std::max(delay - 1.0f - swing, 0.0f));
    // y grows downwards, so the longer delay is the upper edge of the band.
    const float top = yv(delay + band);
    fill_rect(r, {x0, top, pw, yv(delay - band) - top}, theme::TEXT_MUTED.with_alpha(0.1f));
  }
  hline(r, x0, yv(delay), pw, theme::LAMP_OFF);

  const int n = drawn_voices(voices);
  const float t = tree.get<ViewClock>().elapsed_seconds();
  const int steps = plot_columns(pw / static_cast<float>(k_trace_step));
  for (int k = 0; k < n; ++k) {
    const float position = sigwork::chorus_voice_spread(static_cast<std::uint8_t>(n),
                                                        static_cast<unsigned>(k), spread);
    // Maps a position in -1..1 to a mixing weight in 0..1: -1 gives 0, the centre gives 0.5.
    const guikit::Color c = mix_color(color_a, color_b, (position + 1.0f) * 0.5f);
    std::vector<guikit::Point> trace;
    trace.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
      const float x = static_cast<float>(k_trace_step * i);
      // The right edge (x = pw) is the present t and the left edge is t - 3. Times before the
      // clock started are negative, and the LFO is evaluated for them too.
      const float when = t - (1.0f - x / pw) * k_history_s;
      const float lfo = lfo_value(when * rate + static_cast<float>(k) * phase, triangle);
      trace.push_back({x0 + x, yv(delay + swing * lfo)});
    }
    // Copied first, because the next line moves the trace away. The loop includes i = 0, so there
    // is a point even when steps is 0.
    const guikit::Point now = trace.back();
    stroke_polyline(r, std::move(trace), 1.8f, c);
    fill_dot(r, now.x, now.y, 3.5f, c);
  }
  draw_graph_text(r, caption(n), x0 + 8.0f, y0 + 8.0f, guikit::Alignment::Start, theme::TEXT_MUTED,
                  b);

  // A tone setting of 20 kHz or more gets no inset. It is drawn last, on a nearly opaque ground,
  // so that it stays readable over the traces.
  if (tone < 20000.0f) {
    const guikit::Rectangle inset{x0 + pw - 138.0f, y0 + 6.0f, 130.0f, 50.0f};
    fill_rounded(r, inset, 4.0f, theme::PANEL_BG.with_alpha(0.9f));
    stroke_tone_curve(r, 0, 118, 118, tone, inset.x, inset.y, inset.height, 1.5f, color_a);
    draw_graph_text(r, "wet tone", inset.x + 6.0f, inset.y + 42.0f, guikit::Alignment::Start,
                    theme::TEXT_DIM, b);
  }
}

}  // namespace faceplate
