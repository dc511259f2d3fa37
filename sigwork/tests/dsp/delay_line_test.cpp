#include "sigwork/dsp/delay_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace sigwork {
namespace {

// A line of 16 samples after 40 writes of the values 1..40: it has wrapped twice, and the
// sample at delay k is 40 - k.
class DelayLineRamp : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int v = 1; v <= 40; ++v) line.write(static_cast<float>(v));
  }
  DelayLine line{16};
};

TEST_F(DelayLineRamp, IntegerDelaysReadExactlyAcrossTheWrap) {
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(line.read(static_cast<std::uint64_t>(k)), static_cast<float>(40 - k));
  }
  for (int k = 1; k <= 13; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(line.read_cubic(static_cast<float>(k)), static_cast<float>(40 - k));
  }
}

TEST_F(DelayLineRamp, DelayIsClampedToOneAndLengthMinusThree) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float delay;
    float expected;
  };
  const Case cases[] = {
      {0.3f, 39.0f},  {0.0f, 39.0f},  {-5.0f, 39.0f},  {-inf, 39.0f}, {std::nanf(""), 39.0f},
      {13.0f, 27.0f}, {13.7f, 27.0f}, {200.0f, 27.0f}, {inf, 27.0f},  {1e30f, 27.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    EXPECT_EQ(line.read_cubic(c.delay), c.expected);
  }
}

TEST(DelayLine, FractionalReadReproducesACubicExactly) {
  // Four-point Lagrange interpolation is exact on cubic polynomials.
  auto p = [](double t) {
    const double u = (t - 60.0) / 40.0;
    return u * u * u - 0.5 * u * u + 0.3 * u - 0.2;
  };
  DelayLine line(64);
  const int writes = 100;
  for (int n = 0; n < writes; ++n) line.write(static_cast<float>(p(n)));
  for (float d = 1.0f; d <= 61.0f; d += 0.37f) {
    SCOPED_TRACE(d);
    const double t = (writes - 1) - static_cast<double>(d);
    EXPECT_NEAR(line.read_cubic(d), p(t), 2e-6);
  }
}

TEST(DelayLine, FractionalReadDelaysASineBySubSamples) {
  DelayLine line(256);
  const double w = 2.0 * 3.14159265358979 * 0.01;
  for (int n = 0; n < 1000; ++n) {
    line.write(static_cast<float>(std::sin(w * n)));
    if (n > 300) {
      const float got = line.read_cubic(20.25f);
      EXPECT_NEAR(got, std::sin(w * (n - 20.25)), 1e-4);
    }
  }
}

TEST(DelayLine, ClearZeroesAndRestartsAtZero) {
  DelayLine line(8);
  for (int v = 1; v <= 5; ++v) line.write(static_cast<float>(v));
  line.clear();
  EXPECT_EQ(line.position(), 0u);
  for (std::uint64_t k = 0; k < 8; ++k) EXPECT_EQ(line.read(k), 0.0f);
  line.write(7.0f);
  EXPECT_EQ(line.read(0), 7.0f);
  EXPECT_EQ(line.position(), 1u);
}

TEST(DelayLine, ShortAndEmptyLinesStayInBounds) {
  DelayLine empty;
  empty.write(1.0f);
  EXPECT_EQ(empty.read(3), 0.0f);
  EXPECT_EQ(empty.read_cubic(2.5f), 0.0f);

  for (std::size_t n : {1u, 2u, 3u}) {
    SCOPED_TRACE(n);
    DelayLine line(n);
    for (int v = 1; v <= 7; ++v) line.write(static_cast<float>(v));
    EXPECT_TRUE(std::isfinite(line.read_cubic(std::nanf(""))));
    EXPECT_TRUE(std::isfinite(line.read_cubic(1e30f)));
    EXPECT_EQ(line.read_cubic(5.0f), line.read_cubic(1.0f));
  }
}

TEST(DelayLine, GatheredReadsMatchSingleReads) {
  // Lines of several lengths, empty and short ones included, sharing the lanes of one batch.
  const std::size_t lengths[] = {0, 2, 5, 16, 37};
  const float delays[] = {std::nanf(""), -1.0f, 0.5f, 1.0f, 2.37f, 7.9f, 33.99f, 1e30f};
  std::vector<DelayLine> lines;
  for (std::size_t n : lengths) {
    lines.emplace_back(n);
    for (int v = 1; v <= 50; ++v) lines.back().write(std::sin(0.7f * static_cast<float>(v * v)));
  }
  int lane = 0;
  CubicReads reads;
  std::vector<float> expected;
  for (const DelayLine& line : lines) {
    for (float delay : delays) {
      line.gather_cubic(delay, reads, lane);
      expected.push_back(line.read_cubic(delay));
      lane += 1;
      if (lane < 4) continue;
      const FloatLanes got = reads.interpolate();
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(expected.size() - 4 + static_cast<std::size_t>(k));
        EXPECT_EQ(got[k], expected[expected.size() - 4 + static_cast<std::size_t>(k)]);
      }
      lane = 0;
    }
  }
}

TEST(DelayLine, RunWritesLeaveWhatSingleWritesLeave) {
  // From every write position, a run of writes (shorter or longer than the line, the empty
  // line and lines no longer than the mirror included) leaves each integer and cubic read as
  // single writes leave it: the slots, the mirror after the last one and the write position.
  struct Case {
    std::size_t length;
    std::size_t run;
  };
  const Case cases[] = {{0, 5}, {1, 3}, {3, 7}, {4, 1}, {4, 9}, {40, 7}, {40, 32}, {40, 85}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.run);
    for (std::size_t start = 0; start <= c.length; ++start) {
      DelayLine runs(c.length);
      DelayLine singles(c.length);
      int v = 1;
      for (std::size_t i = 0; i < start + c.length; ++i, ++v) {
        runs.write(std::sin(0.7f * static_cast<float>(v)));
        singles.write(std::sin(0.7f * static_cast<float>(v)));
      }
      std::vector<float> run(c.run);
      for (float& x : run) x = std::cos(0.3f * static_cast<float>(v++));
      runs.write_run(run);
      for (const float x : run) singles.write(x);
      ASSERT_EQ(runs.position(), singles.position()) << "start " << start;
      for (std::size_t d = 0; d < c.length; ++d) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(runs.read(d)),
                  std::bit_cast<std::uint32_t>(singles.read(d)))
            << "start " << start << " delay " << d;
        const float fractional = static_cast<float>(d) + 0.37f;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(runs.read_cubic(fractional)),
                  std::bit_cast<std::uint32_t>(singles.read_cubic(fractional)))
            << "start " << start << " delay " << fractional;
      }
    }
  }
}

TEST(DelayLine, RunReadsMatchReadsBetweenTheWrites) {
  // A run's reads made before its writes give what each read gives in its turn, the writes
  // before it done, wherever the write position lies (the reads and the taps crossing the
  // wrap and the mirror). Delays from the shortest allowed (the run's length + 1) up to the
  // clamp at length - 3, with fractions: jumping from read to read, or gliding as a modulated
  // line's do, mostly keeping their whole part through the run.
  struct Case {
    std::size_t length;
    std::size_t run;
    bool glide;
  };
  const Case cases[] = {{40, 1, false},   {40, 7, false}, {45, 32, false}, {64, 32, false},
                        {301, 32, false}, {40, 7, true},  {45, 32, true},  {301, 32, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.run);
    SCOPED_TRACE(c.glide);
    DelayLine line(c.length);
    int v = 1;
    for (std::size_t start = 0; start < 3 * c.length; ++start) {
      for (std::size_t i = 0; i < start % c.length; ++i, ++v) {
        line.write(std::sin(0.7f * static_cast<float>(v)));
      }
      std::array<float, DelayLine::k_max_run_reads> delays{};
      const float shortest = static_cast<float>(c.run + 1);
      const float span = static_cast<float>(c.length) - shortest;
      for (std::size_t j = 0; j < c.run; ++j) {
        delays[j] =
            c.glide
                ? shortest + std::fmod(0.37f * static_cast<float>(start) * span, span - 2.0f) +
                      0.013f * static_cast<float>(j)
                : shortest + std::fmod(0.37f * static_cast<float>(j + start) * span, span + 2.0f);
      }
      std::array<float, DelayLine::k_max_run_reads> got{};
      line.read_cubic_run(std::span(delays).first(c.run), std::span(got).first(c.run));
      for (std::size_t j = 0; j < c.run; ++j, ++v) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[j]),
                  std::bit_cast<std::uint32_t>(line.read_cubic(delays[j])))
            << "start " << start << " read " << j << " at " << delays[j];
        line.write(std::sin(0.7f * static_cast<float>(v)));
      }
    }
  }
}

TEST(DelayLine, RunReadsAreBehindTheWritesOnlyFromTheRunsLengthPlusOne) {
  // The shortest delay of the run decides, after the clamp to 1 .. length - 3.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::size_t length;
    std::vector<float> delays;
    bool behind;
  };
  const Case cases[] = {
      {"all at the run's length + 1", 40, {4.0f, 4.0f, 4.0f}, true},
      {"one just short", 40, {9.0f, 3.99f, 20.0f}, false},
      {"the last one short", 40, {9.0f, 20.0f, 3.0f}, false},
      {"a NaN reads at 1", 40, {9.0f, nan, 20.0f}, false},
      {"long delays clamp to 37", 40, {1e9f, 37.0f, std::numeric_limits<float>::infinity()}, true},
      {"the clamp falls short of the run", 6, {4.0f, 4.0f, 4.0f}, false},
      {"a line of 3 samples", 3, {4.0f}, false},
      {"an empty run", 40, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DelayLine line(c.length);
    EXPECT_EQ(line.run_reads_behind_writes(c.delays), c.behind);
  }
}

}  // namespace
}  // namespace sigwork
