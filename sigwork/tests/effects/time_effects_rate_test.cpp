/*
 * Feeds a short sine burst and then silence through a delay, a chorus and a reverb in series, one
 * second of samples at each of four rates, and stops at the first infinite, NaN or subnormal
 * output. One settings object drives the three units, and its delay and reverb types change while
 * they keep running.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sigwork/effects/chorus.hpp"
#include "sigwork/effects/delay.hpp"
#include "sigwork/effects/reverb.hpp"

namespace sigwork {
namespace {

// Every rate-dependent bound of the delay, chorus and reverb stays ordered from the lowest
// host rates up: their output stays finite and free of subnormals.
TEST(TimeEffects, RunAtEveryHostRate) {
  const float rates[] = {1000.0f, 8000.0f, 22050.0f, 192000.0f};
  for (const float sr : rates) {
    SCOPED_TRACE(testing::Message() << sr << " Hz");
    DelayUnit delay(sr, 2.5f);
    ChorusUnit chorus(sr);
    ReverbUnit reverb(sr);
    reverb.set_predelay(0.03f);
    FxSettings s;
    s.delay_time = 0.02f;
    s.delay_feedback = 0.9f;
    s.delay_mix = 0.5f;
    s.delay_low_cut = 100.0f;
    s.delay_high_cut = 6000.0f;
    s.chorus_rate = 1.5f;
    s.chorus_depth = 3.0f;
    s.chorus_delay = 8.0f;
    s.chorus_mix = 0.5f;
    s.chorus_spread = 1.0f;
    s.chorus_tone = 12000.0f;
    s.chorus_drift = 1.0f;
    s.chorus_voices = 3;
    s.reverb_size = 0.7f;
    s.reverb_damp = 0.2f;
    s.reverb_width = 0.8f;
    s.reverb_mix = 0.5f;
    const auto length = static_cast<int>(sr);
    double energy = 0.0;
    for (int n = 0; n < length; ++n) {
      // Each quarter of the run has its own delay type: at 8000 Hz, n = 2000 gives 4 * 2000 / 8000
      // = 1. The last quarter pairs delay type 3 with reverb type 0.
      const auto type = static_cast<std::uint8_t>((4 * n / length) % 4);
      s.delay_type = type;
      s.reverb_type = static_cast<std::uint8_t>(type % 3);
      const float x = n < length / 8 ? std::sin(0.05f * static_cast<float>(n)) : 0.0f;
      StereoSample y = delay.process({x, x}, s);
      y = chorus.process(y, s);
      y = reverb.process(y, s);
      ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << n;
      // isnormal is false for zero, so exact silence is admitted separately.
      ASSERT_TRUE(y.left == 0.0f || std::isnormal(y.left)) << n;
      ASSERT_TRUE(y.right == 0.0f || std::isnormal(y.right)) << n;
      energy += static_cast<double>(y.left) * y.left;
    }
    // Output that is all zeros would pass the checks above.
    EXPECT_GT(energy, 1.0);
  }
}

}  // namespace
}  // namespace sigwork
