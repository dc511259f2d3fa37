#include "sigwork/osc_buffer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace sigwork {
namespace {

// Index k such that the snapshot equals history[k .. k + 1023], searching back from the end;
// -1 when none does.
long window_start(const std::vector<float>& history, const std::array<float, 1024>& snap) {
  for (long k = static_cast<long>(history.size()) - 1024; k >= 0; --k) {
    bool match = true;
    for (std::size_t i = 0; i < 1024 && match; ++i) match = history[k + i] == snap[i];
    if (match) return k;
  }
  return -1;
}

TEST(OscBuffer, FirstSnapshotIsSilence) {
  const auto buffer = std::make_unique<OscBuffer>();
  for (const float v : buffer->snapshot()) EXPECT_EQ(v, 0.0f);
}

TEST(OscBuffer, SineWindowStartsOnARisingEdge) {
  struct Case {
    double hz;
    double phase;
    double amplitude;
  };
  // Slow and quiet sines cross 0.01 only samples after leaving 0; the trigger still fires.
  const Case cases[] = {{441.3, 0.0, 0.8},
                        {97.1, 2.0, 0.8},
                        {2500.7, 4.5, 0.8},
                        {60.3, 1.0, 0.8},
                        {120.0, 0.3, 0.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    auto buffer = std::make_unique<OscBuffer>();
    std::vector<float> history;
    int checked = 0;
    for (int n = 0; n < 30000; ++n) {  // the write index wraps many times
      const float x =
          static_cast<float>(c.amplitude * std::sin(2.0 * M_PI * c.hz * n / 48000.0 + c.phase));
      buffer->push(x);
      history.push_back(x);
      if (n >= 4096 && n % 211 == 0) {
        const long k = window_start(history, buffer->snapshot());
        ASSERT_GT(k, 0) << n;
        // The first sample above 0.01 since the signal was last at or below 0.
        EXPECT_GT(history[k], 0.01f) << n;
        long j = k - 1;
        while (j > 0 && history[j] > 0.0f) EXPECT_LE(history[j--], 0.01f) << n;
        EXPECT_LE(k + 1023, n);  // matured: the edge and the 1023 after it are written
        ++checked;
      }
    }
    EXPECT_GT(checked, 100);
  }
}

TEST(OscBuffer, WithoutEdgesTheWindowJumpsEvery1023Samples) {
  struct Case {
    const char* name;
    float (*signal)(int);
  };
  const Case cases[] = {
      {"falling", [](int n) { return -0.0001f * static_cast<float>(n + 1); }},
      {"positive after a high start", [](int n) { return n == 0 ? 0.5f : 0.5f + 1e-5f * n; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = std::make_unique<OscBuffer>();
    std::vector<float> history;
    std::vector<int> jumps;
    // Every sample value is distinct, so the window's first value names its start (sample 0
    // until the window first moves).
    history.push_back(c.signal(0));
    buffer->push(history.back());
    float first = buffer->snapshot()[0];
    ASSERT_EQ(first, history[0]);
    for (int n = 1; n < 12000; ++n) {
      history.push_back(c.signal(n));
      buffer->push(history.back());
      const auto snap = buffer->snapshot();
      if (snap[0] != first) {
        jumps.push_back(n);
        first = snap[0];
        // The newest 1024 samples.
        EXPECT_EQ(window_start(history, snap), static_cast<long>(history.size()) - 1024);
      }
    }
    // The first jump comes when the writer is about to overwrite sample 0 (an edge at sample
    // 0 moves the window onto sample 0, where it already is).
    ASSERT_GE(jumps.size(), 10u);
    EXPECT_EQ(jumps[0], 2046);
    for (std::size_t j = 1; j < jumps.size(); ++j) EXPECT_EQ(jumps[j] - jumps[j - 1], 1023);
  }
}

TEST(OscBuffer, AnEdgeWhileATriggerIsPendingIsIgnored) {
  auto buffer = std::make_unique<OscBuffer>();
  std::vector<float> history;
  for (int n = 0; n < 1500; ++n) {
    // Edges at 200 and 300, then a falling line.
    float x = -0.5f;
    if ((n >= 200 && n < 250) || (n >= 300 && n < 350)) x = 0.5f;
    history.push_back(x);
    buffer->push(x);
    if (n == 200 + 1023) {
      EXPECT_EQ(window_start(history, buffer->snapshot()), 200);
    }
  }
  EXPECT_EQ(window_start(history, buffer->snapshot()), 200);
}

}  // namespace
}  // namespace sigwork
