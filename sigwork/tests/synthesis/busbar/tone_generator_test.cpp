/*
 * Checks the twelve-semitone, nine-octave tone generator: pitch, band limit, spectrum, pulse
 * width, clamping and the key-tracked low pass. Each tick advances twelve phases by the bent
 * pitch, and the outputs of all octaves are derived from those phases, so output 1 + 12 * octave +
 * semitone is read after the tick. Many tests run two generators with the same seed in lockstep,
 * one taking a shortcut such as an octave range, a run or a deferred filter, and demand equal
 * results. For that to work both must receive the same settings between the same ticks. The
 * remaining tests measure rendered signals against closed formulas.
 */
#include "sigwork/synthesis/busbar/tone_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

#include "support/spectrum.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

using test::cents;

// C1 in Hz with A4 at 440, the pitch of output 1.
constexpr double k_c1 = 32.70319566257483;

// Frequency in Hz that output index (1..108) should have.
double expected_hz(std::size_t index, double reference) {
  // Output 1 is zero semitones above C1. Output 46 is 45 semitones above, a factor of 2^(45/12),
  // which gives 440 Hz at a reference of 440.
  const double note = static_cast<double>(index - 1);
  return k_c1 * std::exp2(note / 12.0) * reference / 440.0;
}

// Same configuration and seed on each call, so two generators made here start with equal phases
// and can be compared bit for bit.
std::unique_ptr<ToneGenerator> make_generator(float fs) {
  return std::make_unique<ToneGenerator>(fs, k_organ_tone_config, k_organ_tone_seed);
}

TEST(ToneGenerator, EveryOutputAtItsFrequencyWithinOneHundredthOfACent) {
  struct Case {
    float fs;
    float reference;
  };
  const Case cases[] = {{44100.0f, 440.0f}, {48000.0f, 440.0f}, {96000.0f, 440.0f},
                        {44100.0f, 466.0f}, {48000.0f, 466.0f}, {96000.0f, 466.0f}};
  for (const Case& c : cases) {
    auto gen = make_generator(c.fs);
    gen->set_reference_pitch(c.reference);
    // Sized by k_outputs so that the output number is the index; the entries outside 1 to 108 stay
    // unused.
    std::vector<test::ZeroCrossingFrequency> meters(ToneGenerator::k_outputs);
    // One and a half seconds gives the lowest note, 32.7 Hz, about 49 periods to average over.
    const auto samples = static_cast<std::size_t>(1.5 * c.fs);
    for (std::size_t n = 0; n < samples; ++n) {
      gen->tick(0.0f);
      for (std::size_t i = 1; i <= 108; ++i) meters[i].push(gen->output(i));
    }
    for (std::size_t i = 1; i <= 108; ++i) {
      SCOPED_TRACE(testing::Message()
                   << "fs " << c.fs << " tuning " << c.reference << " output " << i);
      const double measured = meters[i].cycles_per_sample() * c.fs;
      // A hundredth of a cent is a relative error of about 5.8e-6, so rounding in the phase
      // increments has to stay below that even for the lowest notes.
      EXPECT_NEAR(cents(measured, expected_hz(i, c.reference)), 0.0, 0.01);
    }
  }
}

TEST(ToneGenerator, TablesFollowTheBandLimit) {
  auto gen = make_generator(44100.0f);
  // Each octave up doubles the pitch and so halves the partials that fit, rounded down: 65 becomes
  // 32. In the lowest octave, 260 partials of its top note B1 (61.7 Hz) reach about 16 kHz; in the
  // highest octave a plain sine is left.
  const std::uint32_t partials[] = {260, 130, 65, 32, 16, 8, 4, 2, 1};
  // The length halves along with the partials, which keeps about 63 samples per cycle of the
  // highest partial, until it stops at 2048.
  const std::size_t lengths[] = {16384, 8192, 4096, 2048, 2048, 2048, 2048, 2048, 2048};
  ASSERT_EQ(gen->tables().size(), 9u);
  for (std::size_t o = 0; o < 9; ++o) {
    SCOPED_TRACE(o);
    EXPECT_EQ(gen->tables()[o].partials, partials[o]);
    EXPECT_EQ(gen->tables()[o].samples.size(), lengths[o]);
  }
}

// One render of every output at a rate, for the spectral tests.
struct Render {
  float fs;
  std::size_t length;
  std::vector<std::vector<float>> outputs;  // index 1..108
};

// The deviation is held for the whole render, so all tones are shifted by the constant factor 1 +
// deviation and stay periodic enough for a spectrum.
Render render_all(float fs, std::size_t length, float pulse, float deviation) {
  auto gen = make_generator(fs);
  gen->update_pulse_thresholds(pulse, 0.0f);
  // 109 rows let the output number be used directly; row 0 stays at zero.
  Render r{fs, length, std::vector<std::vector<float>>(109, std::vector<float>(length))};
  for (std::size_t n = 0; n < length; ++n) {
    gen->tick(deviation);
    for (std::size_t i = 1; i <= 108; ++i) r.outputs[i][n] = gen->output(i);
  }
  return r;
}

TEST(ToneGenerator, AliasProductsStayNinetyDecibelsBelowTheFundamental) {
  struct Case {
    float fs;
    float pulse;
    float deviation;
  };
  const Case cases[] = {{44100.0f, 0.5f, 0.0f}, {48000.0f, 0.3f, 0.0f}, {44100.0f, 0.5f, 0.1f}};
  // At 44.1 kHz this gives bins of about 0.34 Hz. The lowest fundamental then sits near bin 97,
  // which leaves clear space between neighbouring harmonics.
  const std::size_t n = 131072;
  test::Spectrum spectrum(n);
  for (const Case& c : cases) {
    const Render r = render_all(c.fs, n, c.pulse, c.deviation);
    const double bin_hz = c.fs / static_cast<double>(n);
    for (std::size_t i = 1; i <= 108; ++i) {
      SCOPED_TRACE(testing::Message() << "fs " << c.fs << " pulse " << c.pulse << " deviation "
                                      << c.deviation << " output " << i);
      const std::vector<double> mag = spectrum.magnitudes(r.outputs[i]);
      // A deviation of 0.1 moves A4 from 440 to 484 Hz, and the harmonic grid has to move with it,
      // or true partials would be taken for aliases.
      const double f0 = expected_hz(i, 440.0) * (1.0 + c.deviation);
      const double f0_bin = f0 / bin_hz;
      double fundamental = 0.0;
      double worst = 0.0;
      double worst_hz = 0.0;
      for (std::size_t k = 1; k < mag.size(); ++k) {
        // Sorts each bin by its nearest harmonic. Within 12 bins, about 4 Hz at 44.1 kHz, it
        // belongs to that partial's window lobe; anything else counts as an alias product.
        // Requiring harmonic 1 or higher keeps energy close to DC in the second group.
        const double harmonic = std::round(static_cast<double>(k) / f0_bin);
        const bool near_harmonic =
            harmonic >= 1.0 && std::fabs(static_cast<double>(k) - harmonic * f0_bin) < 12.0;
        if (near_harmonic && harmonic == 1.0) fundamental = std::max(fundamental, mag[k]);
        if (!near_harmonic && mag[k] > worst) {
          worst = mag[k];
          worst_hz = static_cast<double>(k) * bin_hz;
        }
      }
      // A silent or missing output must not pass on a meaningless ratio, so the fundamental has to
      // be there first.
      ASSERT_GT(fundamental, 0.5);
      EXPECT_LT(test::to_db(worst / fundamental), -90.0) << "at " << worst_hz << " Hz";
    }
  }
}

TEST(ToneGenerator, SquareHasNoEvenHarmonicsAndNoOutputHasDc) {
  struct Case {
    float pulse;
    bool even_harmonics;
  };
  // Subtracting a sawtooth delayed by w scales harmonic k by 2 sin(pi k w). The second relative to
  // the first is then |cos(pi w)|: 0 for w = 0.5, and 0.81 or about -2 dB for w = 0.2.
  const Case cases[] = {{0.5f, false}, {0.2f, true}, {0.8f, true}, {0.01f, true}};
  const std::size_t n = 65536;
  const float fs = 48000.0f;
  for (const Case& c : cases) {
    const Render r = render_all(fs, n, c.pulse, 0.0f);
    for (std::size_t i = 1; i <= 108; ++i) {
      SCOPED_TRACE(testing::Message() << "pulse " << c.pulse << " output " << i);
      const std::span<const float> x(r.outputs[i]);
      // A Kaiser-weighted mean: the DC term without the leakage of a partial period.
      EXPECT_LT(test::tone_amplitude(x, 0.0, fs) / 2.0, 1e-5);
      const double f0 = expected_hz(i, 440.0);
      const double fundamental = test::tone_amplitude(x, f0, fs);
      // Stops at output 48, B4 at 494 Hz, whose fourth harmonic near 1976 Hz is still in its
      // table. Higher octaves run out of partials, down to one in the last.
      if (2.0 * f0 < 0.45 * fs && i <= 48) {
        const double second = test::tone_amplitude(x, 2.0 * f0, fs);
        if (c.even_harmonics) {
          EXPECT_GT(test::to_db(second / fundamental), -40.0);
        } else {
          EXPECT_LT(test::to_db(second / fundamental), -100.0);
          EXPECT_LT(test::to_db(test::tone_amplitude(x, 4.0 * f0, fs) / fundamental), -100.0);
        }
      }
    }
  }
}

TEST(ToneGenerator, PulseWidthSetsTheLevels) {
  // Two sawtooths offset by w give 2w - 2 for a fraction w of the period and 2w for the rest.
  struct Case {
    float pulse;
    float effective;
  };
  // The last two cases show the limits: the pulse width is held between 0.05 and 0.95, so the
  // signal keeps two distinct levels.
  const Case cases[] = {{0.25f, 0.25f}, {0.5f, 0.5f}, {0.01f, 0.05f}, {0.99f, 0.95f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pulse);
    auto gen = make_generator(48000.0f);
    gen->update_pulse_thresholds(c.pulse, 0.0f);
    // Output 13 (C2, 65 Hz) has 130 partials: long flat stretches between the edges.
    std::size_t low = 0;
    const std::size_t n = 48000;
    for (std::size_t s = 0; s < n; ++s) {
      gen->tick(0.0f);
      // 2w - 1 is the midpoint of the two levels. For w = 0.25 they are -1.5 and 0.5, the
      // threshold is -0.5, and a quarter of the samples should lie below it.
      if (gen->output(13) < 2.0f * c.effective - 1.0f) ++low;
    }
    // The tolerance absorbs the finite slope of the band-limited edges and the partial period at
    // the end of the second.
    EXPECT_NEAR(static_cast<double>(low) / n, c.effective, 0.01);
  }
}

TEST(ToneGenerator, TuningAndDetuneAreClamped) {
  struct Case {
    float set;
    float acts_as;
  };
  // The reference pitch is limited to 400 to 480 Hz; 445 passes through unchanged.
  const Case tunings[] = {{380.0f, 400.0f}, {500.0f, 480.0f}, {445.0f, 445.0f}};
  for (const Case& c : tunings) {
    SCOPED_TRACE(c.set);
    auto a = make_generator(44100.0f);
    auto b = make_generator(44100.0f);
    a->set_reference_pitch(c.set);
    b->set_reference_pitch(c.acts_as);
    // Exact equality of the increments shows that the limit is applied before they are computed,
    // not approximated afterwards.
    EXPECT_EQ(a->increments(), b->increments());
  }
  auto a = make_generator(44100.0f);
  const auto before = a->increments();
  // Values that are not finite are ignored and not clamped: infinity does not become 480, the old
  // pitch stays.
  a->set_reference_pitch(std::nanf(""));
  a->set_reference_pitch(std::numeric_limits<float>::infinity());
  EXPECT_EQ(a->increments(), before);

  // Detune is in cents per semitone, limited to 50 either way. A NaN entry counts as 0 and must
  // not disturb the other eleven notes.
  std::array<float, 12> wild{};
  std::array<float, 12> tame{};
  wild[0] = 80.0f, tame[0] = 50.0f;
  wild[5] = -80.0f, tame[5] = -50.0f;
  wild[7] = std::nanf(""), tame[7] = 0.0f;
  auto d1 = make_generator(44100.0f);
  auto d2 = make_generator(44100.0f);
  d1->set_note_detune(wild);
  d2->set_note_detune(tame);
  EXPECT_EQ(d1->increments(), d2->increments());
  // Ties the unit to an audible result: 50 cents raise the C increment by a factor of about
  // 1.0293.
  EXPECT_NEAR(cents(d2->increments()[0], before[0]), 50.0, 0.001);
}

TEST(ToneGenerator, SameSeedRendersBitIdentically) {
  auto a = make_generator(44100.0f);
  auto b = make_generator(44100.0f);
  // A neighbouring seed is enough to ask for different phases. Without this generator the test
  // would also pass if the seed were ignored.
  ToneGenerator c(44100.0f, k_organ_tone_config, k_organ_tone_seed + 1);
  bool differs_from_other_seed = false;
  for (int n = 0; n < 4096; ++n) {
    const float dev = 0.01f * std::sin(0.001f * n);
    a->tick(dev);
    b->tick(dev);
    c.tick(dev);
    ASSERT_EQ(a->outputs(), b->outputs());
    // One differing sample suffices, as single samples of two different renders may well coincide.
    differs_from_other_seed |= a->outputs() != c.outputs();
  }
  EXPECT_TRUE(differs_from_other_seed);
  // The twelve start phases are spread, not all alike.
  auto fresh = make_generator(44100.0f);
  for (std::size_t j = 1; j < 12; ++j) EXPECT_NE(fresh->phases()[j], fresh->phases()[0]);
}

TEST(ToneGenerator, EachOutputIsItsTableReadMinusTheReadOnePulseWidthBehind) {
  // Bit for bit, whatever instruction set the CPU lets the generator use: every octave, odd
  // pulse widths spread over the octaves, a bent pitch, fewer octaves and an octave range.
  struct Case {
    float fs;
    std::uint8_t octaves;
    float pulse;
    float spread;
    std::size_t first;
    std::size_t end;
  };
  const Case cases[] = {{44100.0f, 9, 0.5f, 0.0f, 0, 9},
                        {48000.0f, 9, 0.137f, 0.61f, 0, 9},
                        {96000.0f, 5, 0.73f, -0.4f, 0, 9},
                        {48000.0f, 9, 0.31f, 0.2f, 3, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fs);
    SCOPED_TRACE(c.pulse);
    ToneGenerator gen(c.fs, {k_c1, 0.1f, c.octaves}, k_organ_tone_seed);
    gen.update_pulse_thresholds(c.pulse, c.spread);
    gen.set_octave_range(c.first, c.end);
    // A range may end beyond the octaves that exist: with 5 octaves and an end of 9, the
    // comparison stops at 5.
    const std::size_t end = std::min(c.end, gen.tables().size());
    for (int n = 0; n < 3000; ++n) {
      gen.tick(0.05f * std::sin(0.01f * static_cast<float>(n)));
      for (std::size_t o = c.first; o < end; ++o) {
        const OctaveTable& table = gen.tables()[o];
        for (std::size_t j = 0; j < 12; ++j) {
          // The phase is a 32-bit fraction of a period, and the shift multiplies the pitch by 2^o
          // while whole periods drop off the top. 0x60000000 is 0.375 of a period; shifted by 2 it
          // would be 1.5 periods and becomes 0x80000000, or 0.5.
          const std::uint32_t p = gen.phases()[j] << o;
          // The unsigned subtraction wraps as well, so near the start of a period the second read
          // comes from the end of the table.
          const float expected = table.read(p) - table.read(p - gen.pulse_thresholds()[o]);
          // Octave 3, semitone 9 gives 1 + 36 + 9 = 46, A4. Bits are compared because vector and
          // scalar code paths must not differ even by rounding.
          ASSERT_EQ(std::bit_cast<std::uint32_t>(gen.output(1 + 12 * o + j)),
                    std::bit_cast<std::uint32_t>(expected))
              << "sample " << n << ", octave " << o << ", semitone " << j;
        }
      }
    }
  }
}

TEST(ToneGenerator, UnusedOutputsStaySilent) {
  auto gen = make_generator(44100.0f);
  for (int n = 0; n < 1000; ++n) {
    gen->tick(0.05f);
    EXPECT_EQ(gen->output(0), 0.0f);
    // Entries 109 to 111 lie behind the last note and entry 0 before the first; a bent pitch must
    // not write into them either.
    for (std::size_t i = 109; i < 112; ++i) EXPECT_EQ(gen->output(i), 0.0f);
  }
}

TEST(ToneGenerator, KeyTrackedLowPassFollowsEachNote) {
  auto gen = make_generator(48000.0f);
  // Moves the generator off its start so that the outputs are at some arbitrary level when the
  // filter is switched on.
  for (int n = 0; n < 100; ++n) gen->tick(0.0f);
  const auto last = gen->outputs();
  gen->update_tracking_coefficients(1.0f);
  EXPECT_TRUE(gen->tracking_on());
  // The filter starts from the current outputs: the first filtered sample lies between the
  // previous output and the new raw one.
  auto raw = make_generator(48000.0f);
  // One tick more than gen has had so far, because gen takes its first filtered tick below and
  // both must then stand at the same sample.
  for (int n = 0; n < 101; ++n) raw->tick(0.0f);
  gen->tick(0.0f);
  for (std::size_t i = 1; i <= 108; ++i) {
    SCOPED_TRACE(i);
    // A filter started from zero would break these limits for outputs far from zero and be heard
    // as a click. The 1e-6 allows for rounding.
    EXPECT_GE(gen->output(i), std::min(last[i], raw->output(i)) - 1e-6f);
    EXPECT_LE(gen->output(i), std::max(last[i], raw->output(i)) + 1e-6f);
  }

  // The fundamental of each note is attenuated like a one-pole low pass at the note itself.
  const std::size_t n = 48000;
  std::vector<float> filtered(n), unfiltered(n);
  const std::size_t index = 46;  // A4
  for (std::size_t s = 0; s < n; ++s) {
    gen->tick(0.0f);
    raw->tick(0.0f);
    filtered[s] = gen->output(index);
    unfiltered[s] = raw->output(index);
  }
  const double f = expected_hz(index, 440.0);
  // The coefficient of y += k (x - y) with its cutoff at the note. At 440 Hz and 48 kHz, k is
  // about 0.056, and the expected gain works out to about 0.707, or -3 dB.
  const double k = -std::expm1(-2.0 * std::numbers::pi * f / 48000.0);
  const double w = 2.0 * std::numbers::pi * f / 48000.0;
  const double expected =
      k / std::abs(std::complex<double>(1.0 - (1.0 - k) * std::cos(w), (1.0 - k) * std::sin(w)));
  // Dividing by the raw amplitude cancels the level of the fundamental itself and leaves the gain
  // of the filter.
  const double measured = test::tone_amplitude(std::span<const float>(filtered), f, 48000.0) /
                          test::tone_amplitude(std::span<const float>(unfiltered), f, 48000.0);
  EXPECT_NEAR(test::to_db(measured), test::to_db(expected), 0.01);

  // Filtering does not touch the phases, so with the filter off the very next tick must equal the
  // raw generator exactly.
  gen->update_tracking_coefficients(0.0f);
  EXPECT_FALSE(gen->tracking_on());
  gen->tick(0.0f);
  raw->tick(0.0f);
  EXPECT_EQ(gen->outputs(), raw->outputs());
}

TEST(ToneGenerator, OctaveRangeComputesItsOctavesAsTheFullGenerator) {
  // Outputs inside the range match a full generator bit for bit; once the key-tracked low
  // pass is on (here with a pulse change in the same step, as a model change brings), every
  // output matches again, including its start.
  auto full = make_generator(48000.0f);
  auto part = make_generator(48000.0f);
  // The end is exclusive: octaves 2 to 5, which are outputs 25 to 72.
  part->set_octave_range(2, 6);
  const auto compare = [&](bool all) {
    for (std::size_t i = 0; i < ToneGenerator::k_outputs; ++i) {
      const bool inside = i >= 1 + 12 * 2 && i < 1 + 12 * 6;
      if (all || inside) {
        ASSERT_EQ(part->outputs()[i], full->outputs()[i]) << "output " << i;
      }
    }
  };
  for (int n = 0; n < 300; ++n) {
    const float deviation = 0.01f * static_cast<float>(n % 7);
    full->tick(deviation);
    part->tick(deviation);
    compare(false);
  }
  // The filter starts from the current outputs, but part has not computed those outside its range.
  // It has to obtain them as they were under the old pulse width, although the new one is set
  // first; otherwise its start differs from that of full.
  for (ToneGenerator* gen : {full.get(), part.get()}) {
    gen->update_pulse_thresholds(0.3f, 0.2f);
    gen->update_tracking_coefficients(2.7f);
  }
  for (int n = 0; n < 300; ++n) {
    full->tick(0.0f);
    part->tick(0.0f);
    // The range is still 2 to 6, yet all outputs are compared: a filter has memory, so skipping
    // samples for some octaves would change their later values.
    compare(true);
  }
  full->update_tracking_coefficients(0.0f);
  part->update_tracking_coefficients(0.0f);
  part->set_octave_range(0, 9);
  for (int n = 0; n < 10; ++n) {
    full->tick(0.0f);
    part->tick(0.0f);
    compare(true);
  }
}

TEST(ToneGenerator, RunRendersWhatItsTicksRender) {
  // tick_run against tick() sample by sample: the lanes of the computed outputs, then the
  // state (phases and every output) through later single ticks. The deviations include the
  // bends that saturate or are not finite.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::uint8_t octaves;
    std::size_t first_octave;
    std::size_t end_octave;
    float track;  // the key-tracked low pass, 0 off
    std::size_t frames;
    std::vector<float> deviations;  // repeated through the run
  };
  const Case cases[] = {
      {"every octave, vibrato", 9, 0, 9, 0.0f, 32, {0.0f, 0.02f, -0.05f, 0.1f}},
      {"range, odd run", 9, 2, 6, 0.0f, 13, {0.003f, -0.07f}},
      {"one sample", 9, 8, 9, 0.0f, 1, {0.05f}},
      {"longer than a run", 9, 0, 9, 0.0f, 40, {-0.1f, 0.0f}},
      {"empty range", 9, 0, 0, 0.0f, 7, {0.01f}},
      {"fewer octaves", 5, 0, 9, 0.0f, 30, {0.04f}},
      {"hostile bends", 9, 0, 9, 0.0f, 9, {std::nanf(""), inf, -inf, 1e30f, -1e30f, 3.0f, -3.0f}},
      {"quarter bends", 9, 0, 9, 0.0f, 11, {0.25f, -0.25f, 0.0f}},
      {"wide bends, none NaN", 9, 0, 9, 0.0f, 12, {0.9f, -0.6f, 1e30f, 0.01f}},
      {"low pass", 9, 0, 9, 2.7f, 21, {0.01f, -0.02f}},
      {"low pass, whole run", 9, 0, 9, 2.7f, 32, {0.02f, -0.01f}},
      {"low pass, fewer octaves", 5, 0, 9, 2.7f, 27, {0.01f}},
      {"low pass, one sample", 7, 0, 9, 2.7f, 1, {-0.03f}},
      {"low pass, hostile bends", 8, 0, 9, 2.7f, 19, {std::nanf(""), inf, 1e30f, -3.0f, 0.9f}},
      {"low pass, odd octave count", 3, 0, 9, 2.7f, 30, {-0.02f, 0.04f}},
      {"low pass deferred", 9, 0, 0, 2.7f, 6, {0.01f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToneGeneratorConfig config = k_organ_tone_config;
    config.octaves = c.octaves;
    ToneGenerator single(48000.0f, config, k_organ_tone_seed);
    ToneGenerator run(48000.0f, config, k_organ_tone_seed);
    for (ToneGenerator* gen : {&single, &run}) {
      gen->update_pulse_thresholds(0.4f, 0.3f);
      gen->update_tracking_coefficients(c.track);
      // Done before the range is narrowed, so outputs outside it hold values from a full tick and
      // the comparison after the run can tell whether tick_run left them alone.
      for (int n = 0; n < 50; ++n) gen->tick(0.01f);  // phases away from the seed
      gen->set_octave_range(c.first_octave, c.end_octave);
    }
    std::vector<float> deviations(c.frames);
    for (std::size_t i = 0; i < c.frames; ++i) {
      deviations[i] = c.deviations[i % c.deviations.size()];
    }
    // Lies beyond what any output reaches, so a lane that still holds it was not written.
    const float unwritten = -7.0f;
    std::vector<float> lanes(ToneGenerator::k_outputs * ToneGenerator::k_max_run, unwritten);
    // Lanes are grouped by output: sample i of output g is at g * k_max_run + i.
    run.tick_run(deviations, ToneGenerator::RunLanes(lanes.data(), lanes.size()));
    // A longer request is cut to k_max_run samples, so the single generator must tick just that
    // often for phases to agree afterwards.
    const std::size_t frames = std::min(c.frames, ToneGenerator::k_max_run);
    // With the low pass on and an empty range nobody reads the outputs, so the run records its
    // deviations and writes no lanes.
    const bool defers = c.track > 0.0f && c.first_octave == c.end_octave;
    for (std::size_t i = 0; i < frames; ++i) {
      single.tick(deviations[i]);
      for (std::size_t g = 0; g < ToneGenerator::k_outputs; ++g) {
        // For g = 0 the subtraction wraps to a huge number, which the g >= 1 test below rules out.
        const std::size_t octave = (g - 1) / 12;
        // With the low pass on, all existing octaves are computed whatever the range says, as the
        // filter needs each sample. With it off, the range decides.
        const bool computed =
            !defers && g >= 1 && octave < c.octaves &&
            (c.track > 0.0f || (octave >= c.first_octave && octave < c.end_octave));
        const float lane = lanes[g * ToneGenerator::k_max_run + i];
        if (computed) {
          ASSERT_EQ(std::bit_cast<std::uint32_t>(lane),
                    std::bit_cast<std::uint32_t>(single.outputs()[g]))
              << "output " << g << " sample " << i;
        } else if (c.track == 0.0f || defers) {
          ASSERT_EQ(lane, unwritten) << "output " << g << " sample " << i;
        }
      }
    }
    EXPECT_EQ(run.phases(), single.phases());
    for (std::size_t g = 0; g < ToneGenerator::k_outputs; ++g) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(run.outputs()[g]),
                std::bit_cast<std::uint32_t>(single.outputs()[g]))
          << "output " << g << " after the run";
    }
    // Opening the range makes a deferred filter replay its recorded ticks, so these last ticks
    // compare the hidden state too.
    for (ToneGenerator* gen : {&single, &run}) gen->set_octave_range(0, 9);
    for (int n = 0; n < 3; ++n) {
      single.tick(0.02f);
      run.tick(0.02f);
      for (std::size_t g = 0; g < ToneGenerator::k_outputs; ++g) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(run.outputs()[g]),
                  std::bit_cast<std::uint32_t>(single.outputs()[g]))
            << "output " << g << " tick " << n;
      }
    }
  }
}

TEST(ToneGenerator, DeferredLowPassCatchesUpWhenReadAgain) {
  // With the low pass on and no octave read, ticks only record; the next read replays them.
  // Up to settle_samples() deferred ticks replay exactly; longer rests settle to within 2^-27
  // of the generator that computed every sample. A setting changed while deferred applies at
  // the same sample as on the full generator.
  struct Case {
    const char* what;
    float fs;
    float edge;
    // The rest lasts this many settling times plus rest_extra ticks: 0 and 700 give 700 ticks, 6
    // and 13 give six settling times and 13 more.
    std::size_t rest;  // ticks without a reader, in settle_samples()
    double rest_extra;
    bool retune;  // the reference pitch moves half way through the rest
    float tolerance;
  };
  const Case cases[] = {
      {"short rest, exact", 48000.0f, 2.7f, 0, 700.0, false, 0.0f},
      {"rest of exactly the settling", 48000.0f, 2.7f, 1, 0.0, false, 0.0f},
      {"long rest", 48000.0f, 2.7f, 6, 13.0, false, 0x1p-26f},
      {"long rest at 96 kHz, bright", 96000.0f, 20.0f, 3, 1.0, false, 0x1p-26f},
      {"retuned while resting", 44100.0f, 2.7f, 4, 0.0, true, 0x1p-26f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto full = make_generator(c.fs);
    auto part = make_generator(c.fs);
    for (ToneGenerator* gen : {full.get(), part.get()}) gen->update_tracking_coefficients(c.edge);
    // A settling time of 0 means the filter is not deferred at all, and the rest of the test would
    // then prove nothing.
    ASSERT_GT(part->settle_samples(), 0u);
    ASSERT_LE(part->settle_samples(), 8192u);
    auto tick_both = [&](std::size_t n, int step) {
      for (std::size_t i = 0; i < n; ++i) {
        // Cycles through eleven bends from -0.01 to 0.01. The step shifts the cycle between
        // stretches, so a replay that used the deviations in the wrong order would show.
        const float deviation = 0.002f * static_cast<float>((i + step) % 11) - 0.01f;
        full->tick(deviation);
        part->tick(deviation);
      }
    };
    tick_both(500, 0);
    // From here on part has no octave to render and may put its filter off, while full goes on
    // computing.
    part->set_octave_range(0, 0);
    const auto rest = static_cast<std::size_t>(
        static_cast<double>(c.rest * part->settle_samples()) + c.rest_extra);
    tick_both(rest / 2, 1);
    // Both change at the same sample. The ticks recorded before have to be replayed with the old
    // increments and those after with the new ones.
    if (c.retune) {
      full->set_reference_pitch(452.0f);
      part->set_reference_pitch(452.0f);
    }
    // Subtracting the first half, not halving again, keeps the total right when rest is odd.
    tick_both(rest - rest / 2, 2);
    part->set_octave_range(0, 9);
    for (int n = 0; n < 3; ++n) {
      for (std::size_t i = 0; i < ToneGenerator::k_outputs; ++i) {
        // A tolerance of 0 asks for equality, which holds up to one settling time. Beyond it the
        // replay starts from an approximate state, and 2^-26, about 1.5e-8, is allowed.
        if (c.tolerance == 0.0f) {
          ASSERT_EQ(part->outputs()[i], full->outputs()[i]) << "output " << i << " tick " << n;
        } else {
          ASSERT_NEAR(part->outputs()[i], full->outputs()[i], c.tolerance)
              << "output " << i << " tick " << n;
        }
      }
      // Phases have no such allowance: they advance on every tick, deferred or not.
      EXPECT_EQ(part->phases(), full->phases());
      tick_both(1, 3);
    }
  }
}

TEST(ToneGenerator, LowPassTooSlowToSettleIsNeverDeferred) {
  // A low pass that needs more than the longest replay (2048 samples, the catch-up one call
  // may do) to forget its start keeps computing every sample, so that a long rest returns it
  // bit for bit.
  struct Case {
    const char* what;
    float fs;
    float edge;
  };
  // The lowest note is the slowest. With edge 1 its cutoff is 32.7 Hz, a time constant of about
  // 234 samples at 48 kHz, and fading to 2^-27 takes nearly 19 of those, far more than 2048
  // samples.
  const Case cases[] = {
      {"very dark", 48000.0f, 0.05f},
      {"dark, settles in about 4700 samples", 48000.0f, 1.0f},
      {"default edge at 96 kHz, about 3500 samples", 96000.0f, 2.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto full = make_generator(c.fs);
    auto part = make_generator(c.fs);
    for (ToneGenerator* gen : {full.get(), part.get()}) gen->update_tracking_coefficients(c.edge);
    // Zero is how the generator reports that it will not defer with this setting.
    EXPECT_EQ(part->settle_samples(), 0u);
    part->set_octave_range(0, 0);
    for (int n = 0; n < 20000; ++n) {
      full->tick(0.001f);
      part->tick(0.001f);
    }
    part->set_octave_range(0, 9);
    // Equality is required here after 20000 unread ticks, unlike the long rests above, as no
    // sample was skipped.
    EXPECT_EQ(part->outputs(), full->outputs());
  }
}

TEST(KeyDividerOctave, MapsMidiNotesToOutputs) {
  struct Case {
    std::int32_t note;
    std::optional<std::size_t> index;
  };
  // The output is the note minus 24 plus 1, so 69 gives 46. The integer extremes make sure that
  // this subtraction neither overflows nor wraps into the valid range.
  const Case cases[] = {{24, 1},
                        {35, 12},
                        {36, 13},
                        {69, 46},
                        {131, 108},
                        {132, std::nullopt},
                        {23, std::nullopt},
                        {-5, std::nullopt},
                        {std::numeric_limits<std::int32_t>::max(), std::nullopt},
                        {std::numeric_limits<std::int32_t>::min(), std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(key_divider_octave(k_organ_tone_config, c.note), c.index);
  }
  ToneGeneratorConfig one_octave = k_organ_tone_config;
  // Zero octaves count as one, so notes 24 to 35 still have an output and 36 is the first without.
  one_octave.octaves = 0;
  EXPECT_EQ(key_divider_octave(one_octave, 35), std::optional<std::size_t>(12));
  EXPECT_EQ(key_divider_octave(one_octave, 36), std::nullopt);
  ToneGeneratorConfig bad = k_organ_tone_config;
  // A NaN lowest frequency falls back to C1, which keeps note 24 on output 1.
  bad.lowest_hz = std::nan("");
  EXPECT_EQ(key_divider_octave(bad, 24), std::optional<std::size_t>(1));
  // The mapping follows the lowest frequency: at 55 Hz the first output belongs to note 33 and not
  // 24.
  bad.lowest_hz = 55.0;  // A1, MIDI 33
  EXPECT_EQ(key_divider_octave(bad, 33), std::optional<std::size_t>(1));
}

TEST(ToneGenerator, HostileConfigurationStaysInBounds) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float fs;
    double lowest;
    float deviation;
    std::uint8_t octaves;
  };
  const Case cases[] = {{std::nanf(""), std::nan(""), std::nanf(""), 0},
                        {-1.0f, -5.0, -1.0f, 200},
                        {inf, 5000.0, inf, 9},
                        {1e30f, 999.0, 0.5f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fs);
    ToneGenerator gen(c.fs, {c.lowest, c.deviation, c.octaves}, 7);
    // Sample rate and octave count are limited in the constructor, so the remaining calls work
    // with usable values even from NaN, negative or infinite settings.
    EXPECT_GE(gen.sample_rate(), 8000.0);
    EXPECT_LE(gen.octave_count(), 9u);
    // Turns the filter on with an absurd edge, so that its coefficients and memory are also
    // exposed to the bends below.
    gen.update_tracking_coefficients(1e30f);
    // The same generator takes all the bends in turn. A NaN that reached a phase or the filter
    // memory would persist and fail at the harmless 0.5 at the end.
    for (const float dev : {std::nanf(""), inf, -inf, 1e30f, -1e30f, 0.5f}) {
      gen.tick(dev);
      for (const float v : gen.outputs()) EXPECT_TRUE(std::isfinite(v));
    }
  }
}

}  // namespace
}  // namespace sigwork
