/*
 * Draws the comb response of a delayed signal mixed with the dry one, for a left and a right
 * channel whose delays sweep over time. update feeds events to a ViewClock in the tree and handles
 * the refresh redraw; paint reads the elapsed time, derives both delays from it and plots a curve
 * for each, over two curves for the ends of the sweep. The clock is the only state kept between
 * frames, and no parameter is written here.
 */
#include "faceplate/widgets/flanger_comb.hpp"

#include <plugkit/formatters.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "faceplate/paint.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "faceplate/widgets/graph_paint.hpp"
#include "faceplate/widgets/live_redraw.hpp"
#include "faceplate/widgets/view_lfo.hpp"

namespace faceplate {

namespace {

constexpr double k_display_rate = 48000.0;
// Must stay k_display_rate / 1000, or the delays and the response disagree.
constexpr float k_samples_per_ms = 48.0f;
// The frequency axis is linear from 0 Hz, so evenly spaced notches also look evenly spaced.
constexpr float k_top_hz = 10000.0f;
// Level axis: +18 dB at the top, -36 dB at the bottom.
constexpr float k_top_db = 18.0f;
constexpr float k_span_db = 54.0f;

// A comb delay in samples: never shorter than one sample before the extra one is added.
float comb_delay(float samples) {
  // 96 samples become 97; 0.2, or a negative delay from a sweep wider than its centre, becomes 2.
  return std::max(samples, 1.0f) + 1.0f;
}

}  // namespace

float flanger_comb_level_db(float freq_hz, float delay_samples, float mix, float feedback,
                            float damp_hz) {
  using Complex = std::complex<double>;
  const double w = 2.0 * std::numbers::pi * freq_hz / k_display_rate;
  // A pure delay as a phase turn: w is in radians per sample, so a delay of 96 samples turns once
  // every 500 Hz.
  const Complex z = std::polar(1.0, -w * delay_samples);
  Complex low_pass = 1.0;
  if (damp_hz < 20000.0f) {
    // One-pole low-pass coefficient. The 10 Hz floor keeps a below 1; at a = 1 the next line would
    // be 0 / 0 at 0 Hz.
    const double a = std::exp(-2.0 * std::numbers::pi * std::max(damp_hz, 10.0f) / k_display_rate);
    low_pass = (1.0 - a) / (1.0 - a * std::polar(1.0, -w));
  }
  // Dry part plus a delayed part whose feedback loop runs through the low-pass. With mix 0.5,
  // feedback 0 and 96 samples, the sum is 1 at 0 Hz and cancels at 250 Hz, half a turn.
  const Complex h = (1.0 - mix) + static_cast<double>(mix) * z /
                                      (1.0 - static_cast<double>(feedback) * low_pass * z);
  // The 0.001 floor is -60 dB, below the axis, so a full notch stays finite and still reaches the
  // bottom.
  return static_cast<float>(20.0 * std::log10(std::max(std::abs(h), 0.001)));
}

std::string FlangerComb::caption(float mix, float left_delay_samples) {
  // Written as a negated test so that a NaN mix also takes this branch.
  if (!(mix > 0.001f)) return "mix 0: dry, no comb";
  const float spacing = 48000.0f / left_delay_samples;
  // A zero delay makes the spacing infinite, which yields an empty caption.
  if (!std::isfinite(spacing)) return {};
  return "notches every " + plugkit::format_rounded(spacing, 0) + " Hz";
}

guikit::Element<ParamMessage> FlangerComb::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

guikit::TreeTag FlangerComb::tag() const {
  return guikit::TreeTag::of<FlangerComb>();
}

guikit::TreeState FlangerComb::state() const {
  return guikit::TreeState::make<ViewClock>();
}

void FlangerComb::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                         guikit::Cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  tree.get<ViewClock>().observe(event);
  redraw_on_refresh(event, layout.bounds(), shell);
}

void FlangerComb::paint(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                        guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const guikit::Rectangle b = layout.bounds();
  const float x0 = b.x + 38.0f;
  const float y0 = b.y + 22.0f;
  // The margins come to 38 pixels left and 12 right, and 22 above and 24 below, leaving room for
  // the labels. The inner and outer limits keep the size at 1 or more, so dividing by pw is
  // defined.
  const float pw = std::max(std::max(b.width - 16.0f, 1.0f) - 34.0f, 1.0f);
  const float ph = std::max(std::max(b.height - 16.0f, 1.0f) - 30.0f, 1.0f);
  const float yb = y0 + ph;
  draw_graph_well(r, b);

  for (int k = 0; k <= 10; k += 2) {
    const float x = x0 + static_cast<float>(k) * 1000.0f * pw / k_top_hz;
    vline(r, x, y0, ph, k_grid_faint);
    draw_graph_text(r, k == 0 ? std::string("0") : std::to_string(k) + "k", x, yb + 10.0f,
                    guikit::Alignment::Center, theme::HINT, b);
  }
  struct LevelLine {
    float fraction;
    int db;
  };
  static constexpr LevelLine k_levels[] = {
      {0.0f, 18}, {1.0f / 3.0f, 0}, {2.0f / 3.0f, -18}, {1.0f, -36}};
  for (const LevelLine& line : k_levels) {
    const float y = y0 + line.fraction * ph;
    hline(r, x0, y, pw, line.db == 0 ? k_grid_strong : k_grid_faint);
    draw_graph_text(r, std::to_string(line.db), x0 - 6.0f, y, guikit::Alignment::End, theme::HINT,
                    b);
  }

  const float t = tree.get<ViewClock>().elapsed_seconds();
  const float sweep = depth * k_samples_per_ms;
  const float centre = delay * k_samples_per_ms;
  const float left = comb_delay(centre + sweep * lfo_value(t * rate, triangle));
  // phase is an offset in the same unit as t * rate; at 0 both channels share one delay.
  const float right = comb_delay(centre + sweep * lfo_value(t * rate + phase, triangle));
  const int columns = plot_columns(pw);
  const auto curve = [&](float delay_samples) {
    std::vector<guikit::Point> points;
    // One point every second pixel halves the number of complex evaluations; the fill below uses
    // rectangles 2 wide to match.
    for (int i = 0; i <= columns; i += 2) {
      const float level = flanger_comb_level_db(k_top_hz * static_cast<float>(i) / pw,
                                                delay_samples, mix, feedback, damp);
      points.push_back(
          {x0 + static_cast<float>(i), y0 + db_to_axis(level, k_top_db, k_span_db) * ph});
    }
    return points;
  };
  stroke_polyline(r, curve(comb_delay(centre - sweep)), 1.0f, theme::LAMP_OFF);
  stroke_polyline(r, curve(comb_delay(centre + sweep)), 1.0f, theme::LAMP_OFF);
  stroke_polyline(r, curve(right), 1.2f, right_color.with_alpha(0.85f));
  std::vector<guikit::Point> front = curve(left);
  const guikit::Color fill = left_color.with_alpha(0.12f);
  // The fill reads the points before they are moved into the stroke, so this loop has to stay
  // ahead of it.
  for (const guikit::Point& p : front) {
    if (yb - p.y > 0.5f) fill_rect(r, {p.x, p.y, 2.0f, yb - p.y}, fill);
  }
  stroke_polyline(r, std::move(front), 1.8f, left_color);

  draw_graph_text(r, "left orange, right cyan", x0 + 8.0f, y0 + 8.0f, guikit::Alignment::Start,
                  theme::TEXT_MUTED, b);
  draw_graph_text(r, caption(mix, left), x0 + pw - 4.0f, y0 + 8.0f, guikit::Alignment::End,
                  theme::TEXT_MUTED, b);
}

}  // namespace faceplate
