/*
 * Turns filter settings into lists of dB levels for drawing. The curve builders express a filter
 * as a linear magnitude over frequency and hand it to curve(), which samples it along the
 * logarithmic axis and converts the results to dB. Stages in series are multiplied, so a level
 * given in dB goes through db_to_gain first.
 */
#include "editor/tone_curve_data.hpp"

#include <faceplate/theme.hpp>
#include <sigwork/synthesis/busbar/model_voicing.hpp>
#include <sigwork/synthesis/busbar/tone_filter_response.hpp>

#include <algorithm>
#include <cmath>
#include <complex>

namespace quarvent::editor {

namespace {

constexpr float k_low_hz = 20.0f;
constexpr float k_high_hz = 20000.0f;
// Puts the flute low pass's -3 dB point at its cutoff.
constexpr double k_flute_shape = 0.2172436;
constexpr double k_shelf_hz = 2000.0;

float to_db(double magnitude) {
  // The floor turns a magnitude of 0 into -180 dB instead of minus infinity.
  return static_cast<float>(20.0 * std::log10(std::max(magnitude, 1e-9)));
}

double db_to_gain(double db) {
  return std::pow(10.0, db / 20.0);
}

double low_cut_gain(double f, float low_cut_hz) {
  // The negated comparison also sends NaN here. At the cut frequency r is 1 and the gain 1 /
  // sqrt(2), or -3 dB; an octave below, r is 0.25 and the gain about -12.3 dB.
  if (!(low_cut_hz >= 20.0f)) return 1.0;
  const double r = (f / low_cut_hz) * (f / low_cut_hz);
  return r / std::sqrt(r * r + 1.0);
}

float slider_db(float slider, float offset_db, float down_db) {
  if (!(slider > 0.0f) || !std::isfinite(slider)) return down_db;
  // Positions above 8 count as 8. A flute slider at 4 gives -6.02 + 19 = 12.98 dB. The 1e-6 floor
  // is -120 dB, which with either caller's offset equals its down_db, so a nearly closed slider
  // meets the closed one without a step.
  return 20.0f * std::log10(std::max(std::min(slider, 8.0f) / 8.0f, 1e-6f)) + offset_db;
}

template <class F>
std::vector<float> curve(F magnitude) {
  std::vector<float> points(k_curve_points);
  for (std::size_t i = 0; i < k_curve_points; ++i) {
    points[i] = to_db(magnitude(static_cast<double>(log_axis_frequency(i))));
  }
  return points;
}

}  // namespace

float log_axis_frequency(std::size_t i, std::size_t n) {
  const float d = n < 3 ? 1.0f : static_cast<float>(n - 1);
  return k_low_hz * std::pow(k_high_hz / k_low_hz, static_cast<float>(i) / d);
}

float flute_level_db(float slider) {
  return slider_db(slider, 19.0f, -101.0f);
}

float reed_level_db(float slider) {
  return slider_db(slider, 0.0f, -120.0f);
}

std::vector<float> continental_tone_curve(float cutoff_hz, float low_cut_hz, float level_db) {
  const double gain = db_to_gain(level_db);
  const double cutoff = std::max(static_cast<double>(cutoff_hz), 1.0);
  return curve([&](double f) {
    // At f = cutoff, a * a is about 0.82 and 25 * x * x about 1.18; they add up to 2, so lp is 1 /
    // sqrt(2).
    const double x = k_flute_shape * f / cutoff;
    const double a = 1.0 - 2.0 * x * x;
    const double lp = 1.0 / std::sqrt(a * a + 25.0 * x * x);
    return gain * lp * low_cut_gain(f, low_cut_hz);
  });
}

std::vector<float> treble_shelf_curve(float tilt, float low_cut_hz, float level_db) {
  const double gain = db_to_gain(level_db);
  const double k = 2.0 * std::clamp(static_cast<double>(tilt), 0.0, 1.0);
  return curve([&](double f) {
    const double u = f / k_shelf_hz;
    const double d = 1.0 + u * u;
    // Magnitude of 1 + k * ju / (1 + ju), a first-order high pass added to the direct signal. At
    // tilt 1, k is 2: 2 kHz gives hypot(2, 1) = 2.236, about 7 dB, and high frequencies approach
    // 3.
    const double shelf = std::hypot(1.0 + k * u * u / d, k * u / d);
    return gain * shelf * low_cut_gain(f, low_cut_hz);
  });
}

std::vector<float> tone_curve_points(std::size_t row, float c_round) {
  return curve([&](double f) {
    return static_cast<double>(sigwork::tone_filter_magnitude(row, c_round, static_cast<float>(f)));
  });
}

std::vector<float> voice_band_curve_points(double centre_hz, double q, double peak_db) {
  const double centre = std::max(centre_hz, 1.0);
  const double width = std::max(q, 0.5);
  const double peak = db_to_gain(peak_db);
  return curve([&](double f) {
    const double t = f / centre;
    const double u = t / width;
    // At the centre t is 1 and the fraction is 1, leaving the peak. With a Q of 2, an octave to
    // either side gives 0.316, 10 dB lower.
    return peak * u / std::max(std::hypot(u, 1.0 - t * t), 1e-9);
  });
}

std::vector<faceplate::ToneCurve> per_key_tone_curves(float c_round) {
  static constexpr const char* k_labels[] = {"C2", "C3", "C4", "C5", "C6", "C7"};
  std::vector<faceplate::ToneCurve> curves;
  curves.reserve(KEY_CURVE_COLORS.size());
  for (std::size_t row = 0; row < KEY_CURVE_COLORS.size(); ++row) {
    curves.push_back({tone_curve_points(row, c_round), k_labels[row], KEY_CURVE_COLORS[row]});
  }
  return curves;
}

std::vector<faceplate::ToneCurve> voice_tone_curves(float sharp_shift) {
  static constexpr const char* k_labels[] = {"Oboe", "Trumpet", "Strings"};
  static constexpr guikit::Color k_colors[] = {faceplate::theme::ACCENT, faceplate::CAP_RED,
                                               faceplate::STRINGS_GOLD};
  // The engine's own voice bands, so display and sound agree.
  const sigwork::CompactVoicing voicing;
  std::vector<faceplate::ToneCurve> curves;
  curves.reserve(voicing.reed_bands.size());
  for (std::size_t i = 0; i < voicing.reed_bands.size(); ++i) {
    // The band index also picks the label and the colour, so both arrays need an entry for each
    // band, in the engine's order.
    const sigwork::ReedBand& band = voicing.reed_bands[i];
    curves.push_back({voice_band_curve_points(static_cast<double>(band.frequency_hz) * sharp_shift,
                                              band.q, band.gain_db),
                      k_labels[i], k_colors[i]});
  }
  return curves;
}

}  // namespace quarvent::editor
