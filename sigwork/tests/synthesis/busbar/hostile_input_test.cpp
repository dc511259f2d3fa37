// Random bit patterns (NaN payloads, infinities, subnormals, huge values) fed into every
// numeric entry of the delay line, the octave tables, the key contacts and the ladders. Run
// under the sanitizer build, this shows no out-of-bounds access and no undefined conversion.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/synthesis/busbar/stage_filter.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "sigwork/synthesis/busbar/voice_bank.hpp"

namespace sigwork {
namespace {

// One generator with a fixed seed serves all draws of a test, so a failure repeats on the same
// build. Adding or moving a draw changes every value after it, and the order of draws among
// function arguments is left to the compiler.
class HostileInput : public ::testing::Test {
 protected:
  // Half the draws are special values, half arbitrary bit patterns.
  float draw() {
    // 4294967296 is 2^32, one past the largest 32-bit unsigned value, and -2147483904 is the first
    // float below -2^31. Both are finite, so a finiteness check alone does not make them fit for
    // an integer conversion.
    static const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::bit_cast<float>(0xFFC12345u),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     1e30f,
                                     -1e30f,
                                     0.0f,
                                     -0.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     4294967296.0f,
                                     -2147483904.0f};
    if (rng_() % 2 == 0) return specials[rng_() % std::size(specials)];
    return std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
  }
  std::mt19937 rng_{20261216};
};

TEST_F(HostileInput, DelayLineReads) {
  // The short lengths cover the empty line and those around the four points a cubic needs; 64 is a
  // power of two and 1000 is not.
  for (const std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 64u, 1000u}) {
    DelayLine line(length);
    for (int n = 0; n < 5000; ++n) {
      line.write(draw());
      const float d = draw();
      (void)line.read_cubic(d);
      (void)line.read(std::bit_cast<std::uint32_t>(d));
      // An empty line must keep its position at 0, hence the floor of 1 on the bound.
      ASSERT_LT(line.position(), std::max<std::size_t>(length, 1));
    }
    // With finite samples, any delay reads a finite value.
    line.clear();
    // Refilling replaces the NaNs and infinities written above, so a non-finite result could only
    // come from the delay.
    for (std::size_t n = 0; n < length; ++n) line.write(1.0f);
    for (int n = 0; n < 2000; ++n) ASSERT_TRUE(std::isfinite(line.read_cubic(draw())));
  }
}

TEST_F(HostileInput, TableReadsAndOscillators) {
  ToneGenerator gen(44100.0f, k_organ_tone_config, k_organ_tone_seed);
  // The setters run at coprime intervals, so they meet the ticks in changing combinations; all
  // four coincide at n = 0 and again at 17017.
  for (int n = 0; n < 20000; ++n) {
    gen.tick(draw());
    if (n % 7 == 0) gen.update_pulse_thresholds(draw(), draw());
    if (n % 11 == 0) gen.set_reference_pitch(draw());
    if (n % 13 == 0) gen.update_tracking_coefficients(draw());
    if (n % 17 == 0)
      gen.set_note_detune({draw(), draw(), draw(), draw(), draw(), draw(), draw(), draw(), draw(),
                           draw(), draw(), draw()});
    for (const float v : gen.outputs()) ASSERT_TRUE(std::isfinite(v));
  }
  // The tables are read after the hostile updates, over the whole 32-bit phase range.
  for (const OctaveTable& table : gen.tables()) {
    for (int n = 0; n < 1000; ++n) {
      ASSERT_TRUE(std::isfinite(table.read(static_cast<std::uint32_t>(rng_()))));
    }
  }
  // A default table holds no samples and must read as silence for any phase.
  EXPECT_EQ(OctaveTable{}.read(12345u), 0.0f);
  // Tables of any length read inside their samples.
  for (const std::size_t length : {1u, 2u, 3u, 1000u, 3000u}) {
    const OctaveTable odd = build_wavetable(3, length);
    for (int n = 0; n < 1000; ++n) {
      ASSERT_TRUE(std::isfinite(odd.read(static_cast<std::uint32_t>(rng_()))));
    }
  }
}

TEST_F(HostileInput, ContactParameters) {
  VoiceBank bank(k_compact_manual_layout,
                 std::vector<std::vector<ContactFeed>>(147, {{1.0f, 40, 2}, {0.5f, 52, 11}}));
  // A constant finite tone means that a NaN in the sums must come from the contacts and their
  // settings.
  std::array<float, 112> tone;
  tone.fill(1.0f);
  for (int n = 0; n < 20000; ++n) {
    const KeyContactSettings settings{draw(), draw(), draw()};
    const std::size_t row = rng_() % 64;
    switch (rng_() % 4) {
      case 0:
        bank.press_key(row, draw(), settings);
        break;
      case 1:
        bank.release_key(row, settings);
        break;
      case 2:
        // Here the first argument takes the generator's full range, unlike the rows above, which
        // stay within 0 to 63.
        bank.key_down(rng_(), rng_() % 8, rng_() % 2 == 0, draw(), settings);
        break;
      default:
        bank.release_all_keys(settings);
        break;
    }
    // About a third of the steps get a hostile duration; the rest advance by a normal sample
    // period, so contacts also make real progress between them.
    bank.advance_contacts(rng_() % 3 == 0 ? draw() : 1.0f / 44100.0f);
    // Repeated presses of a held key must not enter a contact twice, or the count would outgrow
    // the bank.
    ASSERT_LE(bank.active_count(), bank.contact_count());
    for (const float s : bank.busbar_sums(tone)) ASSERT_FALSE(std::isnan(s));
  }
}

TEST_F(HostileInput, LadderParameters) {
  // The constructors get hostile values too, so the filters must be usable before any setter has
  // run.
  StageFilter three = StageFilter::three_section(draw(), {draw(), draw(), draw()},
                                                 {draw(), draw(), draw()}, draw(), draw());
  StageFilter two =
      StageFilter::two_section(draw(), {draw(), draw()}, {draw(), draw()}, draw(), draw(), draw());
  for (int n = 0; n < 20000; ++n) {
    if (n % 5 == 0) {
      three.set_params(draw(), {draw(), draw(), draw()}, {draw(), draw(), draw()}, draw());
    }
    if (n % 7 == 0) {
      // The second ladder is changed through raw components, the first through its parameters,
      // which covers both ways in.
      StageComponents c;
      c.source_r = draw();
      c.series_r = {draw(), draw(), draw()};
      c.shunt_c = {draw(), draw(), draw()};
      c.load_r = draw();
      c.prewarp_hz = draw();
      two.set_components(c);
    }
    const float x = draw();
    // Finite input is limited to a plausible level, so 1e30 becomes 4, but NaN and infinities pass
    // through unchanged. The ladders must turn even those into finite output and recover on the
    // next sample.
    const double bounded = std::isfinite(x) ? std::clamp(static_cast<double>(x), -4.0, 4.0) : x;
    ASSERT_TRUE(std::isfinite(three.process(bounded)));
    ASSERT_TRUE(std::isfinite(two.process(bounded)));
  }
}

}  // namespace
}  // namespace sigwork
