/*
 * Checks how reverb settings are quantised into a key and what envelope is simulated from such a
 * key. An envelope holds one level per channel for each time bin, and peak() reduces a stretch of
 * bins to its loudest level. The simulation is judged by comparing stretches of one run, or runs
 * that differ in a single setting, not against stored curves.
 */
#include "faceplate/widgets/reverb_envelope.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace faceplate {
namespace {

constexpr float k_envelope_nan = std::numeric_limits<float>::quiet_NaN();

TEST(ReverbEnvelope, KeyQuantisesToTwoHundredStepsAndMilliseconds) {
  struct Case {
    const char* name;
    float size, damp, width, pre;
    std::uint8_t type;
    // The expected fields follow the order of the inputs. The first case gives 0.5 x 200 = 100,
    // 0.25 x 200 = 50, 1.0 x 200 = 200 and 0.02 s = 20 ms.
    ReverbEnvelopeKey key;
  };
  const Case cases[] = {
      {"plain values", 0.5f, 0.25f, 1.0f, 0.02f, 1, {100, 50, 200, 20, 1}},
      {"under half a step stays", 0.5f + 0.4f / 200, 0.25f, 1.0f, 0.02f, 1, {100, 50, 200, 20, 1}},
      {"over half a step moves", 0.5f + 0.6f / 200, 0.25f, 1.0f, 0.02f, 1, {101, 50, 200, 20, 1}},
      {"out of range clamps", 1.7f, -0.3f, 2.0f, 0.25f, 2, {200, 0, 200, 250, 2}},
      {"negative pre-delay saturates", 0.5f, 0.5f, 0.5f, -0.1f, 0, {100, 100, 100, 0, 0}},
      {"NaN counts as zero",
       k_envelope_nan,
       k_envelope_nan,
       k_envelope_nan,
       k_envelope_nan,
       0,
       {0, 0, 0, 0, 0}},
      {"huge pre-delay saturates", 0.5f, 0.5f, 0.5f, 1e30f, 0, {100, 100, 100, 0xffffffffu, 0}},
      {"unknown type counts as room", 0.5f, 0.5f, 0.5f, 0.0f, 9, {100, 100, 100, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReverbEnvelopeKey::of(c.size, c.damp, c.width, c.pre, c.type), c.key);
  }
}

float peak(const ReverbEnvelope& e, std::size_t first, std::size_t end, int channel) {
  float p = 0.0f;
  // std::max keeps p when the bin is NaN, so a NaN does not show up in the result. An empty range
  // gives 0.
  for (std::size_t i = first; i < end; ++i) p = std::max(p, e[i][channel]);
  return p;
}

TEST(ReverbEnvelope, PreDelayKeepsTheStartSilentThenTheTailDecays) {
  // 0.1 s of pre-delay: the first 24 bins (100 samples at 24 kHz each) hear nothing.
  const ReverbEnvelope e =
      simulate_reverb_envelope(ReverbEnvelopeKey::of(0.3f, 0.5f, 1.0f, 0.1f, 0), 0.1f);
  ASSERT_EQ(e.size(), k_reverb_envelope_bins);
  // The end is exclusive: bins 0 to 22 are checked, and bin 23, next to the onset, is left out.
  EXPECT_EQ(peak(e, 0, 23, 0), 0.0f);
  EXPECT_EQ(peak(e, 0, 23, 1), 0.0f);
  const float loudest = peak(e, 24, 120, 0);
  EXPECT_GT(loudest, 1e-3f);
  // A small room has died away by more than 40 dB at the end of the 2 seconds.
  EXPECT_LT(peak(e, 440, 480, 0), loudest * 0.01f);
  // peak() passes over NaN, so finiteness needs its own pass over both channels.
  for (const auto& bin : e) {
    EXPECT_TRUE(std::isfinite(bin[0]) && std::isfinite(bin[1]));
  }
}

TEST(ReverbEnvelope, WidthZeroFoldsBothChannelsTogether) {
  const ReverbEnvelope narrow =
      simulate_reverb_envelope(ReverbEnvelopeKey::of(0.6f, 0.3f, 0.0f, 0.0f, 1), 0.0f);
  const ReverbEnvelope wide =
      simulate_reverb_envelope(ReverbEnvelopeKey::of(0.6f, 0.3f, 1.0f, 0.0f, 1), 0.0f);
  bool wide_differs = false;
  for (std::size_t i = 0; i < k_reverb_envelope_bins; ++i) {
    EXPECT_EQ(narrow[i][0], narrow[i][1]) << "bin " << i;
    wide_differs = wide_differs || wide[i][0] != wide[i][1];
  }
  EXPECT_TRUE(wide_differs);
}

TEST(ReverbEnvelope, LargerSizeRingsLonger) {
  const auto tail = [](float size) {
    const ReverbEnvelope e =
        simulate_reverb_envelope(ReverbEnvelopeKey::of(size, 0.3f, 1.0f, 0.0f, 1), 0.0f);
    // The peak from 1.5 s on (360 x 100 / 24000), relative to the run's own loudest bin, so that a
    // size that is merely louder does not count as ringing longer.
    return peak(e, 360, 480, 0) / peak(e, 0, 480, 0);
  };
  EXPECT_GT(tail(0.9f), tail(0.2f) * 4.0f);
}

}  // namespace
}  // namespace faceplate
