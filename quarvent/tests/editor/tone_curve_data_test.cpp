// The tone panel's curve data against the responses the page describes: points measured
// at known frequencies of the axis.
#include "editor/tone_curve_data.hpp"

#include <gtest/gtest.h>

#include <sigwork/synthesis/busbar/tone_filter_response.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace quarvent::editor;

// The axis point nearest to `hz`.
std::size_t point_at(float hz) {
  // Distance is measured on the logarithm of the frequency ratio, to match the axis, so `hz` must
  // be above zero. For 1000 Hz the index is 239 x ln 50 / ln 1000 = 135.4, which gives point 135.
  // On a tie the lower index stays.
  std::size_t best = 0;
  for (std::size_t i = 1; i < k_curve_points; ++i) {
    if (std::abs(std::log(log_axis_frequency(i) / hz)) <
        std::abs(std::log(log_axis_frequency(best) / hz)))
      best = i;
  }
  return best;
}

// The vector must not be empty, because the result of the search is dereferenced without a check.
float max_of(const std::vector<float>& v) {
  return *std::max_element(v.begin(), v.end());
}

TEST(ToneCurveData, TheAxisRunsFrom20HzTo20kHzIn240Points) {
  EXPECT_FLOAT_EQ(log_axis_frequency(0), 20.0f);
  EXPECT_NEAR(log_axis_frequency(239), 20000.0f, 0.1f);
  // 240 points make 239 equal steps over a factor of 1000, so neighbouring points differ by a
  // factor of about 1.029.
  EXPECT_NEAR(log_axis_frequency(1) / log_axis_frequency(0), std::pow(1000.0f, 1.0f / 239), 1e-5);
  EXPECT_EQ(continental_tone_curve(1000, 0, 0).size(), 240u);
  EXPECT_EQ(treble_shelf_curve(0.5f, 0, 0).size(), 240u);
  EXPECT_EQ(voice_band_curve_points(689, 2.74, 6.56).size(), 240u);
}

TEST(ToneCurveData, ContinentalCurvesAtKnownPoints) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> curve;
    float hz;  // the point looked at, at its axis frequency
    float db;
    float tolerance;
  };
  // The axis frequency at point 100, used as the flute's cutoff.
  const float f100 = log_axis_frequency(100);
  // The two ends of the axis, 20 Hz and 20 kHz. A low cut of exactly 20 Hz therefore has its
  // cutoff on the first point, where its 3.01 dB loss can be read directly.
  const float f0 = log_axis_frequency(0);
  const float f239 = log_axis_frequency(239);
  // The gain the shelf tends to, 20 x log10(3) = 9.54 dB. At 20 kHz it has reached 9.50 dB, so the
  // case that compares against this limit needs the wider tolerance of 0.05.
  const float full_shelf = 20 * std::log10(3.0f);
  // Levels count from slider position 8, where the flute has 19 dB and the reeds 0 dB. Half the
  // slider costs 20 x log10(4 / 8) = -6.02 dB, and position 2 costs -12.04 dB, to which a full
  // tilt adds 9.50 dB.
  const Case cases[] = {
      {"flute at its cutoff, full ~, no low cut",
       continental_tone_curve(f100, 10, flute_level_db(8)), f100, 19 - 3.0103f, 0.01f},
      {"flute low cut exactly 20 Hz applies", continental_tone_curve(10000, 20, flute_level_db(8)),
       f0, 19 - 3.0103f, 0.02f},
      {"flute low cut 19.9 Hz does not", continental_tone_curve(10000, 19.9f, flute_level_db(8)),
       f0, 19, 0.02f},
      {"flute low cut NaN does not", continental_tone_curve(10000, nan, flute_level_db(8)), f0, 19,
       0.02f},
      {"flute at half level", continental_tone_curve(10000, 0, flute_level_db(4)), f0, 19 - 6.0206f,
       0.02f},
      {"reed flat without tilt", treble_shelf_curve(0, 0, reed_level_db(8)), f239, 0, 1e-4f},
      {"reed at full tilt, 20 kHz", treble_shelf_curve(1, 0, reed_level_db(8)), f239, 9.50f, 0.01f},
      {"reed tilt above 1 is full", treble_shelf_curve(3, 0, reed_level_db(2)), f239,
       -12.0412f + 9.50f, 0.01f},
      {"reed shelf approaches 9.54 dB", treble_shelf_curve(1, 0, 0), f239, full_shelf, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frequencies in the table are points of the axis, so the search returns exactly their
    // index, such as 100 for f100.
    EXPECT_NEAR(c.curve[point_at(c.hz)], c.db, c.tolerance);
  }
}

TEST(ToneCurveData, SlidersDownSinkTheirCurves) {
  struct Case {
    const char* name;
    float slider;
  };
  // Values that aren't a usable level, NaN and infinity included, must act like a slider at zero.
  // Infinity in particular must not become a very loud curve.
  const Case cases[] = {{"0", 0.0f},
                        {"negative", -1.0f},
                        {"NaN", std::numeric_limits<float>::quiet_NaN()},
                        {"+inf", std::numeric_limits<float>::infinity()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bound is the bottom level of -120 dB plus the flute's 19 dB.
    EXPECT_LE(max_of(continental_tone_curve(20000, 0, flute_level_db(c.slider))), -101.0f);
    // The reeds at -120 dB, raised by the shelf by at most 9.54 dB.
    const std::vector<float> reed = treble_shelf_curve(1, 0, reed_level_db(c.slider));
    EXPECT_LE(max_of(reed), -120.0f + 9.55f);
    // The first point lies at 20 Hz, where even a full tilt adds almost nothing, so the bare -120
    // dB shows.
    EXPECT_NEAR(reed[0], -120.0f, 0.01f);
  }
  // Levels never go below the floor of 1e-9.
  const std::vector<float> deep = treble_shelf_curve(0, 20000, reed_level_db(0));
  // The floor of 1e-9 is 20 x log10(1e-9) = -180 dB. A low cut at 20 kHz on top of a slider at
  // zero pushes the low end of the curve far down towards it.
  EXPECT_GE(*std::min_element(deep.begin(), deep.end()), -180.0f);
}

TEST(ToneCurveData, VoiceCurvesPeakAtTheirShiftedCentres) {
  struct Case {
    const char* label;
    float shift;
    float centre;
    float peak_db;
  };
  // The shift multiplies the centre and leaves the height alone: the Oboe peaks at 689 Hz with
  // shift 1 and at 2 x 689 = 1378 Hz with shift 2, both times at 6.56 dB.
  const Case cases[] = {
      {"Oboe", 2.0f, 1378, 6.56f},
      {"Oboe", 1.0f, 689, 6.56f},
      {"Trumpet", 1.0f, 420, 13.5f},
      {"Strings", 0.5f, 225, 8.83f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " shift " + std::to_string(c.shift));
    const std::vector<faceplate::ToneCurve> curves = voice_tone_curves(c.shift);
    ASSERT_EQ(curves.size(), 3u);
    const auto it = std::find_if(curves.begin(), curves.end(),
                                 [&](const faceplate::ToneCurve& t) { return t.label == c.label; });
    // This has to stop the test, since the iterator is dereferenced next.
    ASSERT_NE(it, curves.end());
    const auto peak = std::max_element(it->values.begin(), it->values.end());
    const float peak_hz = log_axis_frequency(static_cast<std::size_t>(peak - it->values.begin()));
    // One step of the axis is log2(1.029) = 0.042 octaves, so the nearest point is at most 0.021
    // away from the true centre, and 0.03 leaves a little room. For the same reason the highest
    // point can lie slightly below the real peak.
    EXPECT_NEAR(std::log2(peak_hz / c.centre), 0.0, 0.03);  // within the axis' step
    EXPECT_NEAR(*peak, c.peak_db, 0.05f);
  }
  // A centre below 1 Hz counts as 1 Hz and a Q below 0.5 as 0.5.
  EXPECT_EQ(voice_band_curve_points(0.1, 0.1, 0), voice_band_curve_points(1, 0.5, 0));
}

TEST(ToneCurveData, PerKeyCurvesFollowTheVoicingFiltersAndTheirScale) {
  const std::vector<faceplate::ToneCurve> curves = per_key_tone_curves(1.0f);
  ASSERT_EQ(curves.size(), 6u);
  EXPECT_EQ(curves[0].label, "C2");
  EXPECT_EQ(curves[5].label, "C7");
  EXPECT_EQ(curves[3].color, KEY_CURVE_COLORS[3]);
  const std::size_t k1 = point_at(1000);
  // The reference is computed at the frequency of the point, about 990 Hz, and not at 1000, or the
  // gap between the two would count as an error. Curve 2 belongs to filter index 2.
  EXPECT_NEAR(curves[2].values[k1],
              20 * std::log10(sigwork::tone_filter_magnitude(2, 1.0f, log_axis_frequency(k1))),
              1e-3);
  // A larger capacitor scale moves the response: the curves differ.
  EXPECT_NE(per_key_tone_curves(2.0f)[2].values, curves[2].values);
}

}  // namespace
