/*
 * Feeds FixedDelay known values and compares what it reads back exactly. The order of calls
 * matters: oldest() is read before push() overwrites that sample, and places not yet written, or
 * cleared, read as zero.
 */
#include "sigwork/effects/fixed_delay.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sigwork {
namespace {

TEST(FixedDelay, EverySampleComesBackExactlyDelayStepsLaterAcrossTheWrap) {
  const std::uint32_t cases[] = {1, 2, 7, 1116};
  for (const std::uint32_t delay : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << delay);
    FixedDelay line(delay);
    EXPECT_EQ(line.delay(), delay);
    std::vector<float> pushed;
    // n + 1 is never zero, so a stored sample can't pass for the initial silence, and 3 * delay +
    // 5 steps wrap the line several times.
    for (std::uint32_t n = 0; n < 3 * delay + 5; ++n) {
      const float expected = n >= delay ? pushed[n - delay] : 0.0f;
      ASSERT_EQ(line.oldest(), expected) << "step " << n;
      pushed.push_back(static_cast<float>(n + 1));
      line.push(pushed.back());
    }
  }
}

TEST(FixedDelay, TapsCountBackFromTheNewestUpToTheDelay) {
  FixedDelay line(4);
  for (int n = 1; n <= 6; ++n) line.push(static_cast<float>(n));  // holds 3, 4, 5, 6
  // Ages past the end, 4 and 1000, read the oldest sample like age 3.
  const struct Case {
    std::uint32_t age;
    float expected;
  } cases[] = {{0, 6.0f}, {1, 5.0f}, {3, 3.0f}, {4, 3.0f}, {1000, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "age " << c.age);
    EXPECT_EQ(line.tap(c.age), c.expected);
  }
  EXPECT_EQ(line.oldest(), 3.0f);
}

TEST(FixedDelay, ClearForgetsEverythingStored) {
  FixedDelay line(5);
  // Eight pushes wrap the five places before the clear.
  for (int n = 0; n < 8; ++n) line.push(1.0f);
  line.clear();
  for (int n = 0; n < 5; ++n) {
    ASSERT_EQ(line.oldest(), 0.0f) << n;
    line.push(2.0f);
  }
  EXPECT_EQ(line.oldest(), 2.0f);
}

TEST(FixedDelay, ZeroDelayCountsAsOneSample) {
  FixedDelay line(0);
  EXPECT_EQ(line.delay(), 1u);
  line.push(3.0f);
  EXPECT_EQ(line.oldest(), 3.0f);
}

}  // namespace
}  // namespace sigwork
