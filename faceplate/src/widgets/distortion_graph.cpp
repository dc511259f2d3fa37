#include "faceplate/widgets/distortion_graph.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "faceplate/paint.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_axes.hpp"
#include "faceplate/widgets/graph_paint.hpp"
#include "sigwork/effects/distortion.hpp"

namespace faceplate {

namespace {

constexpr float k_display_rate = 48000.0f;
constexpr std::size_t k_period = 256;
constexpr float k_pi = std::numbers::pi_v<float>;
// The filters pane's level axis: +6 dB at the top, -36 dB at the bottom.
constexpr float k_filter_top_db = 6.0f;
constexpr float k_filter_span_db = 42.0f;

bool has_even_harmonics(float bias) {
  return std::fabs(bias) > 0.01f;
}

std::uint8_t known_shape(std::uint8_t shape) {
  return shape <= 2 ? shape : 0;
}

float filter_y(float top, float height, float gain) {
  const float db = 20.0f * std::log10(std::max(gain, 1e-6f));
  return top + db_to_axis(db, k_filter_top_db, k_filter_span_db) * height;
}

// Graph texts are Geist Mono 9; neighbouring texts keep these gaps (pixels), and legend
// rows are this far apart.
constexpr float k_text_size = 9.0f;
constexpr float k_number_gap = 0.6f * k_text_size;  // a character's width
constexpr float k_legend_gap = 12.0f;
constexpr float k_legend_row = 12.0f;

float text_width(std::string_view text) {
  return estimate_text_width(text, k_text_size);
}

// Every step-th harmonic from the fundamental on is numbered: the smallest step at which
// the numbers, centred on columns `column` pixels apart, keep k_number_gap between them.
std::size_t harmonic_number_step(float column) {
  for (std::size_t step = 1; step < k_harmonic_count; ++step) {
    bool apart = true;
    for (std::size_t k = 1; k + step <= k_harmonic_count && apart; k += step) {
      const float widths = text_width(std::to_string(k)) + text_width(std::to_string(k + step));
      apart = static_cast<float>(step) * column >= widths / 2.0f + k_number_gap;
    }
    if (apart) return step;
  }
  return k_harmonic_count;
}

struct LegendEntry {
  std::string_view label;
  guikit::Color color;
};

struct PlacedLabel {
  LegendEntry entry;
  float x;
  float y;
  guikit::Alignment align;
};

// The filters legend, right-aligned from the pane's right edge `right` leftwards with
// k_legend_gap between labels: on the title's row (at y, the title ending at title_end)
// while the labels fit right of the title, then on rows of their own below it. A label
// wider than the pane starts at its left edge `left` (and is clipped by the view).
std::vector<PlacedLabel> place_legend(const std::vector<LegendEntry>& entries, float left,
                                      float right, float title_end, float y) {
  std::vector<PlacedLabel> placed;
  float limit = title_end + k_legend_gap;  // the row's left limit
  float x = right;                         // where the next label ends
  bool fresh = false;                      // on a row of its own that holds no label yet
  for (const LegendEntry& entry : entries) {
    const float w = text_width(entry.label);
    if (x - w < limit && !fresh) {
      y += k_legend_row;
      x = right;
      limit = left;
      fresh = true;
    }
    if (x - w < limit) {
      placed.push_back({entry, left, y, guikit::Alignment::Start});
      x = left;
    } else {
      placed.push_back({entry, x, y, guikit::Alignment::End});
      x -= w + k_legend_gap;
    }
    fresh = false;
  }
  return placed;
}

}  // namespace

std::array<float, k_harmonic_count> distortion_harmonics(std::uint8_t shape, float drive,
                                                         float bias, float tone, float presence) {
  std::array<float, k_period> x{};
  for (std::size_t n = 0; n < k_period; ++n) {
    const float s = std::sin(2.0f * k_pi * static_cast<float>(n) / k_period);
    x[n] = std::clamp(sigwork::distortion_transfer(shape, drive, bias, s), -1.1f, 1.1f);
  }
  std::array<float, k_harmonic_count> levels{};
  for (std::size_t k = 1; k <= k_harmonic_count; ++k) {
    std::complex<double> bin;
    for (std::size_t n = 0; n < k_period; ++n) {
      const double angle = -2.0 * std::numbers::pi * static_cast<double>((k * n) % k_period) /
                           static_cast<double>(k_period);
      bin += static_cast<double>(x[n]) * std::polar(1.0, angle);
    }
    const float magnitude = static_cast<float>(2.0 / k_period * std::abs(bin));
    levels[k - 1] = magnitude * sigwork::distortion_tone_response(
                                    tone, presence, 440.0f * static_cast<float>(k), k_display_rate);
  }
  return levels;
}

const char* DistortionGraph::harmonics_caption(float bias) {
  return has_even_harmonics(bias) ? "harmonics (even in cyan)" : "harmonics";
}

guikit::Element<ParamMessage> DistortionGraph::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

void DistortionGraph::paint(const guikit::Tree&, guikit::Renderer& r, const guikit::DrawStyle&,
                            guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const guikit::Rectangle bounds = layout.bounds();
  const GraphFrame f = GraphFrame::inset(bounds);
  const std::uint8_t s = known_shape(shape);
  const auto transfer = [&](float in) {
    return std::clamp(sigwork::distortion_transfer(s, drive, bias, in), -1.0f, 1.0f);
  };
  const auto text = [&](std::string_view t, float x, float y, guikit::Alignment a,
                        guikit::Color c) { draw_graph_text(r, t, x, y, a, c, bounds); };
  draw_graph_well(r, bounds);

  // Transfer pane: a square at the left.
  const float m = std::max(std::min(f.ph - 24.0f, 0.4f * f.pw), 20.0f);
  const float sx = f.x0 + 8.0f;
  const float o = f.y0 + (f.ph - m) / 2.0f;
  fill_rect(r, {sx, o + m / 2.0f - 0.5f, m, 1.0f}, k_grid_faint);
  fill_rect(r, {sx + m / 2.0f - 0.5f, o, 1.0f, m}, k_grid_faint);
  stroke_line(r, sx, o + m, sx + m, o, 1.0f, theme::LAMP_OFF);
  std::vector<guikit::Point> curve;
  for (int i = 0; i <= 120; ++i) {
    const float u = static_cast<float>(i) / 60.0f - 1.0f;
    const float v = transfer(u);
    curve.push_back({sx + (u + 1.0f) / 2.0f * m, o + (1.0f - (v + 1.0f) / 2.0f) * m});
  }
  stroke_polyline(r, std::move(curve), 2.0f, color);
  text("transfer", sx + 4.0f, o + 8.0f, guikit::Alignment::Start, theme::TEXT_DIM);

  // "in and out": two periods of a sine before and after.
  const float c = sx + m + 24.0f;
  const float l = std::max(f.right() - c - 8.0f, 20.0f);
  const float top = f.y0 + 14.0f;
  const float wave = 0.22f * (f.ph - 12.0f);
  const float mid = top + wave / 2.0f;
  text("in and out", c, f.y0 + 6.0f, guikit::Alignment::Start, theme::TEXT_DIM);
  fill_rect(r, {c, mid - 0.5f, l, 1.0f}, k_grid_faint);
  std::vector<guikit::Point> in;
  std::vector<guikit::Point> out;
  for (int i = 0; i <= 120; ++i) {
    const float x = c + static_cast<float>(i) * l / 120.0f;
    const float sine = std::sin(4.0f * k_pi * static_cast<float>(i) / 120.0f);
    in.push_back({x, mid - 0.45f * wave * std::clamp(sine, -1.0f, 1.0f)});
    out.push_back({x, mid - 0.45f * wave * transfer(sine)});
  }
  stroke_polyline(r, std::move(in), 1.2f, theme::LAMP_OFF);
  stroke_polyline(r, std::move(out), 1.8f, color);

  // Harmonics: bars of the first 15 after the tone stage.
  const float hy = top + wave + 24.0f;
  const float bars = 0.26f * (f.ph - 12.0f);
  const float yb = hy + bars;
  const bool even_cyan = has_even_harmonics(bias);
  text(harmonics_caption(bias), c, hy - 10.0f, guikit::Alignment::Start, theme::TEXT_DIM);
  const std::array<float, k_harmonic_count> levels =
      distortion_harmonics(s, drive, bias, tone, presence);
  const float column = l / static_cast<float>(k_harmonic_count);
  const std::size_t number_step = harmonic_number_step(column);
  for (std::size_t i = 0; i < k_harmonic_count; ++i) {
    const float a = levels[i];
    const float hb = std::max(std::clamp(a / 1.3f, 0.0f, 1.0f) * bars, 1.0f);
    const float left = c + static_cast<float>(i) * column;
    guikit::Color bar = theme::LAMP_OFF;
    if (i > 0) {
      const bool even = (i + 1) % 2 == 0;
      bar = (even && even_cyan ? k_graph_cyan : color)
                .with_alpha(0.35f + 0.65f * std::clamp(2.0f * a, 0.0f, 1.0f));
    }
    fill_rect(r, {left + 2.0f, yb - hb, std::max(column - 4.0f, 1.0f), hb}, bar);
    if (i % number_step == 0) {
      text(std::to_string(i + 1), left + column / 2.0f, yb + 8.0f, guikit::Alignment::Center,
           theme::HINT);
    }
  }

  // Filters: low cut, tone and presence, clean lows. Each legend row below the title's
  // moves the plot down.
  const bool clean_lows = keep > 0.0f;
  std::vector<LegendEntry> legend;
  if (clean_lows) legend.push_back({"clean lows", k_graph_cyan});
  legend.push_back({"tone + presence", color});
  legend.push_back({"low cut", k_graph_blue});
  constexpr std::string_view k_title = "filters";
  const float title_y = yb + 24.0f;
  const std::vector<PlacedLabel> labels =
      place_legend(legend, c, c + l, c + text_width(k_title), title_y);
  const float ft = std::max(title_y, labels.back().y) + 10.0f;
  const float fh = std::max(f.bottom() - ft - 14.0f, 20.0f);
  text(k_title, c, title_y, guikit::Alignment::Start, theme::TEXT_DIM);
  for (const PlacedLabel& label : labels) {
    text(label.entry.label, label.x, label.y, label.align, label.entry.color);
  }
  draw_frequency_grid(r, {c, ft, l, fh}, ft + fh + 8.0f, bounds);
  fill_rect(r, {c, ft + fh / 7.0f - 0.5f, l, 1.0f}, k_grid_strong);
  const int columns = plot_columns(l);
  const auto filter_curve = [&](auto gain, float width, guikit::Color col) {
    std::vector<guikit::Point> points;
    for (int d = 0; d < columns; d += 2) {
      const float hz = axis_to_freq(std::clamp(static_cast<float>(d) / l, 0.0f, 1.0f));
      points.push_back({c + static_cast<float>(d), filter_y(ft, fh, gain(hz))});
    }
    stroke_polyline(r, std::move(points), width, col);
  };
  filter_curve([&](float hz) { return sigwork::filter_response(low_cut, hz, k_display_rate); },
               1.6f, k_graph_blue);
  filter_curve(
      [&](float hz) {
        return sigwork::distortion_tone_response(tone, presence, hz, k_display_rate);
      },
      1.6f, color);
  if (clean_lows) {
    filter_curve(
        [&](float hz) {
          return keep * sigwork::crossover_response(crossover, hz, k_display_rate).low;
        },
        1.4f, k_graph_cyan);
  }
}

}  // namespace faceplate
