/*
 * Checks the two biquad design routes, design_biquad and design_eq_band, mostly by measuring the
 * gain of the filter they produce instead of comparing coefficients. Measured gains are held
 * against known values at the design frequency, against the plateaus far from it, and against an
 * analog shelf computed here. The later tests compare coefficients exactly, to pin input limits,
 * the 0 dB shelf and the narrowing to float.
 */
#include "sigwork/dsp/biquad_design.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

using test::measured_biquad_gain_db;

enum class Form { Cookbook, Eq };

// Both routes take the same BiquadDesign, so one table can run either and differ only in the Form
// column.
BiquadCoefficients design(Form form, const BiquadDesign& d, float fs) {
  return form == Form::Cookbook ? design_biquad(d, fs) : design_eq_band(d, fs);
}

const char* form_name(Form form) {
  return form == Form::Cookbook ? "cookbook" : "eq";
}

// Gain measured by rendering a sine at the design frequency.
TEST(BiquadDesign, RenderedGainAtTheDesignFrequency) {
  struct Case {
    Form form;
    BiquadKind kind;
    float freq;
    float gain_db;
    float q;
    float fs;
    double expected_db;
    double tolerance_db;
  };
  // The highest designs, 21000 Hz at 44100 and 23000 Hz at 48000, stay below the limit of 0.49 fs
  // (21609 and 23520), so the peak is measured at the frequency asked for. The cuts expect 20 *
  // log10(1 / sqrt(2)) = -3.0103 dB although q is 1; a textbook second-order cut with Q = 1 would
  // be at 0 dB there, so q must not act as the Q of a cut.
  const Case cases[] = {
      // Peaks reach their gain at the centre.
      {Form::Cookbook, BiquadKind::Peak, 1000.0f, 6.0f, 1.0f, 48000.0f, 6.0, 0.01},
      {Form::Cookbook, BiquadKind::Peak, 250.0f, -9.0f, 2.5f, 44100.0f, -9.0, 0.01},
      {Form::Cookbook, BiquadKind::Peak, 15000.0f, 12.0f, 0.7f, 44100.0f, 12.0, 0.01},
      {Form::Eq, BiquadKind::Peak, 1000.0f, 6.0f, 1.0f, 48000.0f, 6.0, 0.01},
      {Form::Eq, BiquadKind::Peak, 300.0f, -12.0f, 4.0f, 44100.0f, -12.0, 0.01},
      {Form::Eq, BiquadKind::Peak, 16000.0f, 9.0f, 1.5f, 44100.0f, 9.0, 0.01},
      {Form::Eq, BiquadKind::Peak, 19000.0f, -6.0f, 0.8f, 44100.0f, -6.0, 0.01},
      {Form::Eq, BiquadKind::Peak, 21000.0f, 9.0f, 1.0f, 44100.0f, 9.0, 0.01},
      {Form::Eq, BiquadKind::Peak, 23000.0f, 6.0f, 4.0f, 48000.0f, 6.0, 0.01},
      // Cuts are 3.01 dB down at the corner.
      {Form::Cookbook, BiquadKind::LowPass, 1000.0f, 0.0f, 1.0f, 48000.0f, -3.0103, 0.01},
      {Form::Cookbook, BiquadKind::HighPass, 120.0f, 0.0f, 1.0f, 44100.0f, -3.0103, 0.01},
      {Form::Cookbook, BiquadKind::LowPass, 12000.0f, 0.0f, 1.0f, 44100.0f, -3.0103, 0.01},
      {Form::Eq, BiquadKind::HighPass, 80.0f, 0.0f, 1.0f, 48000.0f, -3.0103, 0.01},
      {Form::Eq, BiquadKind::LowPass, 2000.0f, 0.0f, 1.0f, 48000.0f, -3.0103, 0.01},
      {Form::Eq, BiquadKind::LowPass, 20000.0f, 0.0f, 1.0f, 44100.0f, -3.0103, 0.01},
      // Shelves sit at half their dB gain at the corner.
      {Form::Cookbook, BiquadKind::LowShelf, 200.0f, 10.0f, 1.0f, 48000.0f, 5.0, 0.01},
      {Form::Cookbook, BiquadKind::HighShelf, 5000.0f, -8.0f, 1.0f, 44100.0f, -4.0, 0.01},
      {Form::Eq, BiquadKind::LowShelf, 200.0f, 10.0f, 1.0f, 48000.0f, 5.0, 0.01},
      {Form::Eq, BiquadKind::HighShelf, 1000.0f, -8.0f, 1.0f, 44100.0f, -4.0, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << form_name(c.form) << " kind " << static_cast<int>(c.kind)
                                    << " " << c.freq << " Hz " << c.gain_db << " dB");
    // The braces fill BiquadDesign by position: kind, frequency, gain in dB, then q. The sine is
    // then rendered at the same c.freq, so the result is the gain at the corner or centre itself.
    const BiquadCoefficients k = design(c.form, {c.kind, c.freq, c.gain_db, c.q}, c.fs);
    EXPECT_NEAR(measured_biquad_gain_db(k, c.freq, c.fs), c.expected_db, c.tolerance_db);
  }
}

TEST(BiquadDesign, ShelvesAndPeaksSettleToTheirGainAwayFromTheCorner) {
  struct Case {
    Form form;
    BiquadKind kind;
    float freq;
    float gain_db;
    double probe_hz;
    double expected_db;
  };
  // A low shelf has its full gain well below the corner and 0 dB well above it, a high shelf the
  // reverse, and a peak returns to 0 dB on both sides. Probes at 21000 and 21500 Hz sit just under
  // the Nyquist frequency of 22050 Hz, where a digital design is most easily bent.
  const Case cases[] = {
      {Form::Cookbook, BiquadKind::LowShelf, 500.0f, 9.0f, 20.0, 9.0},
      {Form::Cookbook, BiquadKind::LowShelf, 500.0f, 9.0f, 15000.0, 0.0},
      {Form::Eq, BiquadKind::LowShelf, 500.0f, 9.0f, 20.0, 9.0},
      {Form::Eq, BiquadKind::LowShelf, 500.0f, 9.0f, 15000.0, 0.0},
      {Form::Cookbook, BiquadKind::HighShelf, 2000.0f, -6.0f, 20000.0, -6.0},
      {Form::Eq, BiquadKind::HighShelf, 2000.0f, -6.0f, 21000.0, -6.0},
      {Form::Eq, BiquadKind::HighShelf, 2000.0f, -6.0f, 30.0, 0.0},
      {Form::Eq, BiquadKind::Peak, 1000.0f, 8.0f, 21500.0, 0.0},
      {Form::Eq, BiquadKind::Peak, 1000.0f, 8.0f, 20.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << form_name(c.form) << " kind " << static_cast<int>(c.kind)
                                    << " probe " << c.probe_hz);
    const BiquadCoefficients k = design(c.form, {c.kind, c.freq, c.gain_db, 1.0f}, 44100.0f);
    // The tolerance is wider than the 0.01 dB used at the corner because a shelf only approaches
    // its plateau and has not fully reached it at a finite distance.
    EXPECT_NEAR(measured_biquad_gain_db(k, c.probe_hz, 44100.0), c.expected_db, 0.15);
  }
}

// The matched shelves approximate the analog second-order shelf (Q = 1/sqrt(2)) without
// the bilinear transform's squeeze toward Nyquist.
TEST(BiquadDesign, MatchedShelfFollowsTheAnalogShelf) {
  // Evaluates the analog shelf on the imaginary axis, with s = j * f / fc so that the corner lies
  // at s = j. There the numerator and denominator have equal magnitude and the gain is a, half the
  // shelf's dB; on the plateau it is a * a, the whole of it. For 9 dB that is 4.5 dB at the corner
  // and 9 dB on the plateau.
  auto analog_db = [](bool high, double gain_db, double fc, double f) {
    const double a = std::pow(10.0, gain_db / 40.0);
    const std::complex<double> s(0.0, f / fc);
    // This is sqrt(a) / Q with Q = 1 / sqrt(2), the damping term shared by numerator and
    // denominator.
    const double k = std::sqrt(2.0 * a);
    const std::complex<double> h = high ? a * (a * s * s + k * s + 1.0) / (s * s + k * s + a)
                                        : a * (s * s + k * s + a) / (a * s * s + k * s + 1.0);
    return test::to_db(std::abs(h));
  };
  struct Case {
    bool high;
    float freq;
    float gain_db;
  };
  const Case cases[] = {{false, 300.0f, 9.0f}, {true, 300.0f, -6.0f},  {false, 4000.0f, -10.0f},
                        {true, 6000.0f, 8.0f}, {true, 12000.0f, 6.0f}, {false, 12000.0f, -8.0f}};
  for (const Case& c : cases) {
    const BiquadKind kind = c.high ? BiquadKind::HighShelf : BiquadKind::LowShelf;
    const BiquadCoefficients k = design_eq_band({kind, c.freq, c.gain_db, 1.0f}, 44100.0f);
    // The factor 1.0 turns the float frequency into a double, since all elements of a braced list
    // in a range for must have one type.
    for (const double f : {30.0, 0.25 * c.freq, 1.0 * c.freq, 2.0 * c.freq, 21000.0}) {
      // Twice a 12000 Hz corner is 24000 Hz, above Nyquist at 44100, where a sampled sine would
      // alias and measure another frequency.
      if (f > 21000.0) continue;
      SCOPED_TRACE(testing::Message() << "high " << c.high << " fc " << c.freq << " at " << f);
      EXPECT_NEAR(measured_biquad_gain_db(k, f, 44100.0), analog_db(c.high, c.gain_db, c.freq, f),
                  0.3);
    }
  }
}

TEST(BiquadDesign, FrequencyIsLimitedToTenHzAndPointFourNineFs) {
  const BiquadKind kinds[] = {BiquadKind::HighPass, BiquadKind::LowShelf, BiquadKind::Peak,
                              BiquadKind::HighShelf, BiquadKind::LowPass};
  for (const BiquadKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Exact equality works because the out-of-range frequency must be limited before any
    // coefficient is computed, leaving both calls with identical inputs.
    EXPECT_EQ(design_biquad({kind, 5.0f, 4.0f, 1.0f}, 44100.0f),
              design_biquad({kind, 10.0f, 4.0f, 1.0f}, 44100.0f));
    // NaN must land on the lower limit; passed through, it would spread into the coefficients, and
    // NaN never compares equal.
    EXPECT_EQ(design_biquad({kind, std::nanf(""), 4.0f, 1.0f}, 44100.0f),
              design_biquad({kind, 10.0f, 4.0f, 1.0f}, 44100.0f));
    // The upper limit at this rate is 0.49 * 44100 = 21609 Hz, and both design routes must share
    // it.
    EXPECT_EQ(design_biquad({kind, 30000.0f, 4.0f, 1.0f}, 44100.0f),
              design_biquad({kind, 21609.0f, 4.0f, 1.0f}, 44100.0f));
    EXPECT_EQ(design_eq_band({kind, 30000.0f, 4.0f, 1.0f}, 44100.0f),
              design_eq_band({kind, 21609.0f, 4.0f, 1.0f}, 44100.0f));
  }
}

TEST(BiquadDesign, PeakQIsFlooredAtOneTenth) {
  for (Form form : {Form::Cookbook, Form::Eq}) {
    SCOPED_TRACE(form_name(form));
    // 0.05 is itself under the floor of 0.1, so 0.01 and NaN must give the very same coefficients.
    // The 0.2 design lies above it and must differ, which shows that q still has an effect.
    const BiquadCoefficients floor =
        design(form, {BiquadKind::Peak, 1000.0f, 6.0f, 0.05f}, 48000.0f);
    EXPECT_EQ(design(form, {BiquadKind::Peak, 1000.0f, 6.0f, 0.01f}, 48000.0f), floor);
    EXPECT_EQ(design(form, {BiquadKind::Peak, 1000.0f, 6.0f, std::nanf("")}, 48000.0f), floor);
    EXPECT_NE(design(form, {BiquadKind::Peak, 1000.0f, 6.0f, 0.2f}, 48000.0f), floor);
  }
}

TEST(BiquadDesign, UnityMatchedShelfIsTheIdentity) {
  for (const bool high : {false, true}) {
    const auto c = design_matched_shelf(800.0f, 0.0f, 48000.0f, high);
    // The matched design returns an optional, so the test has to stop here if it is empty, before
    // the dereference below.
    ASSERT_TRUE(c.has_value());
    // A single leading 1 with no feedback passes each sample unchanged. The comparison is exact,
    // so a shelf at 0 dB may not leave even rounding residue.
    EXPECT_EQ(*c, (BiquadCoefficients{1.0, 0.0, 0.0, 0.0, 0.0}));
  }
}

TEST(BiquadDesign, NarrowedDesignMatchesTheDoubleDesign) {
  const BiquadDesign d{BiquadKind::HighShelf, 3000.0f, 4.5f, 1.0f};
  const BiquadCoefficients c = design_biquad(d, 44100.0f);
  const BiquadCoefficientsF32 f = design_biquad_f32(d, 44100.0f);
  // Each float must be the double coefficient rounded once. Running the whole design in float
  // would round at every step and could differ in the last bits.
  EXPECT_EQ(f.b0, static_cast<float>(c.b0));
  EXPECT_EQ(f.b1, static_cast<float>(c.b1));
  EXPECT_EQ(f.b2, static_cast<float>(c.b2));
  EXPECT_EQ(f.a1, static_cast<float>(c.a1));
  EXPECT_EQ(f.a2, static_cast<float>(c.a2));
}

}  // namespace
}  // namespace sigwork
