/*
 * Steps the smoother one sample at a time and checks the path from its present value to a target.
 * Each test sets the sample rate, resets to a start value and then sets the target, in that order,
 * because the target fixes a ramp whose length depends on the rate. The last step of a ramp is the
 * target itself; where no ramp can run, the target is taken at once.
 */
#include "plugkit/smoother.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plugkit::Smoother;
using plugkit::SmoothingStyle;

TEST(Smoother, LinearRampTakesItsTimeInEqualSteps) {
  Smoother smoother(SmoothingStyle::linear(20.0f));
  smoother.set_sample_rate(48000.0f);
  smoother.reset(0.0f);
  smoother.set_target(1.0f);
  // 20 ms at 48000 Hz is 0.020 * 48000 = 960 steps.
  EXPECT_EQ(smoother.steps_left(), 960);
  float previous = 0.0f;
  for (int i = 1; i < 960; ++i) {
    const float value = smoother.next();
    EXPECT_NEAR(value - previous, 1.0f / 960.0f, 1e-6f) << "step " << i;
    previous = value;
  }
  EXPECT_EQ(smoother.next(), 1.0f);  // lands exactly on the target
  EXPECT_FALSE(smoother.is_smoothing());
  EXPECT_EQ(smoother.next(), 1.0f);
}

TEST(Smoother, LogarithmicRampMultipliesByAConstantRatio) {
  Smoother smoother(SmoothingStyle::logarithmic(50.0f));
  smoother.set_sample_rate(1000.0f);
  smoother.reset(0.001f);
  smoother.set_target(1.0f);
  ASSERT_EQ(smoother.steps_left(), 50);
  // A thousandfold rise in 50 equal factors needs the 50th root of 1000, about 1.148 for each
  // step.
  const float ratio = std::pow(1000.0f, 1.0f / 50.0f);
  float previous = 0.001f;
  for (int i = 1; i < 50; ++i) {
    const float value = smoother.next();
    EXPECT_NEAR(value / previous, ratio, 1e-4f) << "step " << i;
    previous = value;
  }
  EXPECT_EQ(smoother.next(), 1.0f);
}

TEST(Smoother, SnapsWhereARampCannotRun) {
  struct Case {
    const char* label;
    SmoothingStyle style;
    float start;
    float target;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A logarithmic ramp multiplies, so it can neither leave zero nor change sign, and a ramp
  // starting from NaN would stay NaN.
  const Case cases[] = {
      {"no smoothing", SmoothingStyle::none(), 0.0f, 1.0f},
      {"zero time", SmoothingStyle::linear(0.0f), 0.0f, 1.0f},
      {"logarithmic from zero", SmoothingStyle::logarithmic(50.0f), 0.0f, 1.0f},
      {"logarithmic across zero", SmoothingStyle::logarithmic(50.0f), -1.0f, 1.0f},
      {"own value not finite", SmoothingStyle::linear(20.0f), nan, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Smoother smoother(c.style);
    smoother.set_sample_rate(44100.0f);
    smoother.reset(c.start);
    smoother.set_target(c.target);
    EXPECT_FALSE(smoother.is_smoothing());
    EXPECT_EQ(smoother.next(), c.target);
  }
}

TEST(Smoother, NewTargetMidRampStartsFromWhereItIs) {
  Smoother smoother(SmoothingStyle::linear(10.0f));
  smoother.set_sample_rate(1000.0f);
  smoother.reset(0.0f);
  smoother.set_target(10.0f);
  for (int i = 0; i < 5; ++i) smoother.next();
  EXPECT_NEAR(smoother.current(), 5.0f, 1e-5f);
  // Five of the ten steps have been taken, so the value is 5. The new ramp again has ten steps,
  // each of -0.5, and its first gives 4.5; starting from the old target would give 9.
  smoother.set_target(0.0f);
  EXPECT_NEAR(smoother.next(), 4.5f, 1e-5f);
}

}  // namespace
