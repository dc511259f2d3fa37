/*
 * Checks the mapping between plain values and the normalised 0 to 1 scale for linear, skewed,
 * symmetrical and reversed ranges. Fixed pairs come first, then sweeps that send values through
 * normalize() and unnormalize() in both orders. The sweep from normalised values allows a small
 * error, while the one from plain values demands the identical float, since texts and saved values
 * depend on it. The remaining tests cover bad input, stepping and the choice of a skew factor.
 */
#include "plugkit/float_range.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using plugkit::FloatRange;

// One row serves both directions: the plain value must normalise to the other number and that
// number must lead back.
struct MappingCase {
  std::string label;
  FloatRange range;
  float plain;
  float normalized;
};

// A skewed range raises the position to the factor: 2030 lies a quarter of the way from 40 to
// 8000, and 0.25 to the power 0.5 is 0.5. A symmetrical one does this on each side of the centre:
// 7.5 is a quarter of the way from 0 to 30, which gives half of the upper half, 0.75.
TEST(FloatRange, MapsPlainAndNormalisedBothWays) {
  const float gain_factor = 0.16660678f;
  const MappingCase cases[] = {
      {"linear middle", FloatRange::linear(0.5f, 12.0f), 6.25f, 0.5f},
      {"linear bottom", FloatRange::linear(-1.0f, 1.0f), -1.0f, 0.0f},
      {"skewed frequency at half", FloatRange::skewed(40.0f, 8000.0f, 0.5f), 2030.0f, 0.5f},
      {"skewed quarter power", FloatRange::skewed(20.0f, 20000.0f, 0.25f),
       20.0f + 19980.0f * 0.0625f, 0.5f},
      {"gain range at -24 dB", FloatRange::skewed(0.001f, 3.9810717f, gain_factor), 0.0630957f,
       0.5f},
      {"gain range top", FloatRange::skewed(0.001f, 3.9810717f, gain_factor), 3.9810717f, 1.0f},
      {"symmetrical centre", FloatRange::symmetrical_skewed(-10.0f, 30.0f, 0.5f, 0.0f), 0.0f, 0.5f},
      {"symmetrical top", FloatRange::symmetrical_skewed(-10.0f, 30.0f, 0.5f, 0.0f), 30.0f, 1.0f},
      {"symmetrical above centre", FloatRange::symmetrical_skewed(-10.0f, 30.0f, 0.5f, 0.0f), 7.5f,
       0.75f},
      {"symmetrical below centre", FloatRange::symmetrical_skewed(-10.0f, 30.0f, 0.5f, 0.0f), -2.5f,
       0.25f},
      {"reversed linear", FloatRange::reversed(FloatRange::linear(0.0f, 10.0f)), 2.5f, 0.75f},
      {"reversed skewed", FloatRange::reversed(FloatRange::skewed(40.0f, 8000.0f, 0.5f)), 2030.0f,
       0.5f},
      {"reversed twice is forward",
       FloatRange::reversed(FloatRange::reversed(FloatRange::linear(0.0f, 10.0f))), 2.5f, 0.25f},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(c.range.normalize(c.plain), c.normalized, 2e-5f);
    // The tolerance grows with the value, and the constant part keeps it above zero when the plain
    // value is 0.
    EXPECT_NEAR(c.range.unnormalize(c.normalized), c.plain, std::abs(c.plain) * 2e-5f + 2e-5f);
  }
}

TEST(FloatRange, RoundTripsEveryNormalisedValue) {
  const FloatRange ranges[] = {
      FloatRange::linear(415.0f, 466.0f),
      FloatRange::skewed(0.0f, 64.0f, 0.25f),
      FloatRange::skewed(0.05f, 10.0f, 0.35355338f),
      FloatRange::symmetrical_skewed(-18.0f, 18.0f, 0.4f, 0.0f),
      FloatRange::reversed(FloatRange::skewed(1.0f, 20.0f, 0.5f)),
  };
  for (const FloatRange& range : ranges) {
    SCOPED_TRACE(range.min());
    // A reversed range maps 0 to its maximum, so the sweep starts there and falls.
    float previous_plain = range.is_reversed() ? range.max() : range.min();
    for (int i = 0; i <= 1000; ++i) {
      const float n = static_cast<float>(i) / 1000.0f;
      const float plain = range.unnormalize(n);
      EXPECT_NEAR(range.normalize(plain), n, 1e-4f) << "at " << n;
      // Monotonic in the direction of the range.
      if (range.is_reversed()) {
        EXPECT_LE(plain, previous_plain + 1e-4f);
      } else {
        EXPECT_GE(plain, previous_plain - 1e-4f);
      }
      previous_plain = plain;
    }
  }
}

TEST(FloatRange, EveryPlainValueComesBackFromItsNormalisedValue) {
  const FloatRange ranges[] = {
      FloatRange::skewed(0.0f, 400.0f, 0.5f),
      FloatRange::skewed(20.0f, 20000.0f, 0.25f),
      FloatRange::skewed(0.001f, 3.9810717f, 0.16660678f),
      FloatRange::skewed(0.05f, 10.0f, 0.35355338f),
      FloatRange::linear(415.0f, 466.0f),
      FloatRange::linear(-0.95f, 0.95f),
      FloatRange::symmetrical_skewed(-18.0f, 18.0f, 0.4f, 0.0f),
      FloatRange::reversed(FloatRange::skewed(1.0f, 20.0f, 0.5f)),
  };
  for (const FloatRange& range : ranges) {
    SCOPED_TRACE(testing::Message()
                 << range.min() << ".." << range.max() << " ^" << range.factor());
    int failures = 0;
    for (int i = 0; i <= 20000 && failures < 5; ++i) {
      // Dense near the start, where a steep skew spreads the fewest plain values widest.
      const double t = i / 20000.0;
      float plain = static_cast<float>(range.min() + (range.max() - range.min()) * t * t);
      // Tries each grid point and the next two floats above it, since neighbouring floats are the
      // first to collapse into one. At the maximum nextafter stays put, so the sweep never leaves
      // the range.
      for (int k = 0; k < 3; ++k, plain = std::nextafter(plain, range.max())) {
        // The calls are nested so that the normalised value is not narrowed to float on the way,
        // which could lose the bits that tell neighbours apart.
        const float back = range.unnormalize(range.normalize(plain));
        if (back != plain) {
          ADD_FAILURE() << plain << " comes back as " << back;
          ++failures;
        }
      }
    }
  }
}

TEST(FloatRange, ClampsOutOfRangeAndNonFiniteInputs) {
  const FloatRange range = FloatRange::skewed(20.0f, 800.0f, 0.25f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(range.normalize(5.0f), 0.0f);
  EXPECT_EQ(range.normalize(9000.0f), 1.0f);
  EXPECT_EQ(range.normalize(nan), 0.0f);
  EXPECT_EQ(range.unnormalize(-0.5f), 20.0f);
  EXPECT_EQ(range.unnormalize(1.5f), 800.0f);
  EXPECT_EQ(range.unnormalize(nan), 20.0f);
  // Infinity goes to the minimum like NaN, unlike the finite 1.5, which is clamped to the maximum.
  EXPECT_EQ(range.unnormalize(inf), 20.0f);
}

TEST(FloatRange, SnapsToStepWithinBounds) {
  const FloatRange range = FloatRange::linear(0.0f, 8.0f);
  EXPECT_EQ(range.snap_to_step(3.49f, 1.0f), 3.0f);
  // Halves round up, and a step of 0 turns snapping off, as the last check shows.
  EXPECT_EQ(range.snap_to_step(3.5f, 1.0f), 4.0f);
  EXPECT_EQ(range.snap_to_step(7.9f, 3.0f), 8.0f);  // 9 is clamped back to the maximum
  EXPECT_EQ(range.snap_to_step(3.49f, 0.0f), 3.49f);
}

TEST(FloatRange, SkewFactorForCentrePutsThatValueAtHalf) {
  const float factor = FloatRange::skew_factor_for_center(0.001f, 3.9810717f, 0.0630957f);
  // 0.0630957 lies about 0.0156 of the way up the range; log(0.5) / log(0.0156) is about 0.1666,
  // the power that lifts this position to 0.5.
  EXPECT_NEAR(factor, 0.16660678f, 1e-5f);
  const FloatRange range = FloatRange::skewed(0.001f, 3.9810717f, factor);
  EXPECT_NEAR(range.unnormalize(0.5f), 0.0630957f, 1e-6f);
}

}  // namespace
