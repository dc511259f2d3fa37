/*
 * Checks the circuit-modelled resistor and capacitor ladder filter against three independent
 * references: the resistive divider at DC, the analog transfer function at audio frequencies, and
 * the scalar filter for the vectorised bank. The helpers build a ladder, drive it one sample at a
 * time and measure what comes out. Filter state lives in the StageFilter object, so tests pass by
 * reference to go on from a settled state and by value to start again from rest. Where two filters
 * are compared sample by sample, both must see the same component changes before the same sample.
 */
#include "sigwork/synthesis/busbar/stage_filter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

#include "sigwork/synthesis/busbar/tone_filter_response.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

// The 15 kOhm load over the whole resistor chain of compact_ladder: 47 + 33 + 15 + 33 + 15 = 143
// kOhm. It holds for the default load alone; with an infinite load the DC gain is 1.
constexpr double k_loaded_dc = 15.0 / 143.0;
const float k_inf = std::numeric_limits<float>::infinity();

// One capacitance serves all three shunts, so a test can sweep the ladder with a single number.
// The 47 kOhm source and the series resistors must stay in step with k_loaded_dc and with the
// set_params calls below.
StageFilter compact_ladder(float c, float fs = 48000.0f, float load = 15000.0f) {
  return StageFilter::three_section(47000.0f, {33000.0f, 15000.0f, 33000.0f}, {c, c, c}, load, fs);
}

// Returns the last output after a constant input. The filter is taken by reference, so the caller
// keeps the settled state; the sample count has to outlast the slowest time constant for the
// result to count as DC.
double settle_dc(StageFilter& f, double x, int samples) {
  double y = 0.0;
  for (int n = 0; n < samples; ++n) y = f.process(x);
  return y;
}

// Capacitors carry no current at DC, so the three loaded cases must agree although their
// capacitance spans 1 to 132 nF. An infinite or NaN load counts as no load at all, which leaves
// nothing to divide the input and gives a gain of 1.
TEST(StageFilter, DcGainIsTheResistiveDivider) {
  struct Case {
    float c;
    float load;
    double expected;
  };
  const Case cases[] = {{33e-9f, 15000.0f, k_loaded_dc},
                        {1e-9f, 15000.0f, k_loaded_dc},
                        {132e-9f, 15000.0f, k_loaded_dc},
                        {6.8e-9f, k_inf, 1.0},
                        {6.8e-9f, std::nanf(""), 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c << " F, load " << c.load);
    StageFilter f = compact_ladder(c.c, 48000.0f, c.load);
    // The input is 0.8 and not 1, so dividing it out again also shows that the gain does not
    // depend on the level.
    EXPECT_NEAR(settle_dc(f, 0.8, 200000) / 0.8, c.expected, 1e-9);
  }
  StageFilter flute = StageFilter::two_section(10000.0, {10000.0, 10000.0}, {2.3e-8, 2.3e-8}, k_inf,
                                               150.0, 44100.0f);
  EXPECT_NEAR(settle_dc(flute, -0.5, 100000), -0.5, 1e-9);
  StageFilter loaded = StageFilter::two_section(10000.0, {10000.0, 10000.0}, {2.3e-8, 2.3e-8},
                                                30000.0, 0.0, 44100.0f);
  // Source, two series resistors and load: 30 / (10 + 10 + 10 + 30) = 0.5. This ladder passes 0 as
  // its prewarp frequency and the flute above 150 Hz; neither may move the DC gain.
  EXPECT_NEAR(settle_dc(loaded, 1.0, 100000), 30000.0 / 60000.0, 1e-9);
}

TEST(StageFilter, ChangingComponentsKeepsTheOutputContinuous) {
  // At DC the capacitors carry no current: with the history currents carried over, a new
  // capacitor value leaves the settled output exactly where it was.
  StageFilter f = compact_ladder(33e-9f);
  // The state has to be fully settled first, or the remaining charging curve would show up as
  // drift in the 1e-12 comparison below.
  settle_dc(f, 1.0, 200000);
  for (const float c : {132e-9f, 8.25e-9f, 1e-9f}) {
    SCOPED_TRACE(c);
    f.set_params(47000.0f, {33000.0f, 15000.0f, 33000.0f}, {c, c, c}, 15000.0f);
    for (int n = 0; n < 1000; ++n) ASSERT_NEAR(f.process(1.0), k_loaded_dc, 1e-12);
  }

  // With a signal: the samples right after a change move no further than the signal moves
  // anywhere else.
  const double fs = 48000.0;
  StageFilter g = compact_ladder(15e-9f);
  double previous = 0.0;
  double steady_step = 0.0;
  double change_step = 0.0;
  for (int n = 0; n < 48000; ++n) {
    // Changes fall at samples 2000, 6000, 10000 and so on, twelve in all, midway between multiples
    // of 4000.
    const bool change = n % 4000 == 2000;
    if (change) {
      // Alternates between four times and a quarter of the initial 15 nF: at n = 2000 the quotient
      // is 0 and gives 60 nF, at n = 6000 it is 1 and gives 3.75 nF.
      const float c = (n / 4000) % 2 == 0 ? 60e-9f : 3.75e-9f;
      g.set_params(47000.0f, {33000.0f, 15000.0f, 33000.0f}, {c, c, c}, 15000.0f);
    }
    // The change is applied before this call, so the difference from the previous output spans the
    // switch itself.
    const double y = g.process(std::sin(2.0 * std::numbers::pi * 300.0 * n / fs));
    if (n > 1000) {
      (change ? change_step : steady_step) =
          std::max(change ? change_step : steady_step, std::fabs(y - previous));
    }
    previous = y;
  }
  // Guards the next check: if no change had been recorded, change_step would stay 0 and the upper
  // limit would pass without testing anything.
  EXPECT_GT(change_step, 0.0);
  EXPECT_LE(change_step, 1.5 * steady_step);
}

TEST(StageFilter, SilenceAfterSignalDecaysToExactZero) {
  StageFilter f = compact_ladder(33e-9f, 44100.0f);
  // The offset of 0.3 leaves the capacitors charged when the input stops, so there is a real decay
  // to follow.
  for (int n = 0; n < 5000; ++n) f.process(std::sin(0.05 * n) + 0.3);
  int zero_from = -1;
  for (int n = 0; n < 400000; ++n) {
    if (f.process(0.0) == 0.0 && zero_from < 0) zero_from = n;
  }
  ASSERT_GE(zero_from, 0);
  // The output alone could touch zero while inner nodes still hold charge. Checking the node
  // voltages after the whole silent stretch shows that the complete state has come to rest and no
  // tiny remainder lingers.
  for (const double v : f.node_voltages()) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(f.process(0.0), 0.0);
}

// Rendered gain of a ladder at a frequency, relative to its DC gain, in dB.
double rendered_db(StageFilter f, double frequency, double fs) {
  std::vector<double> out;
  // The first 8192 samples are thrown away so that the onset transient does not leak into the
  // measured tone. The filter is a copy, so each call starts from the state the caller's ladder
  // has.
  const int settle = 8192;
  const int length = 32768;
  for (int n = 0; n < settle + length; ++n) {
    const double y = f.process(std::sin(2.0 * std::numbers::pi * frequency * n / fs));
    if (n >= settle) out.push_back(y);
  }
  // Dividing by k_loaded_dc makes 0 dB the DC gain, which matches tone_filter_magnitude, whose
  // value at 0 Hz is 1. The helper therefore fits ladders with the 15 kOhm load.
  return test::to_db(test::tone_amplitude(std::span<const double>(out), frequency, fs) /
                     k_loaded_dc);
}

TEST(ToneFilterResponse, AgreesWithTheRenderedLadder) {
  const double fs = 48000.0;
  for (std::size_t index = 0; index < 6; ++index) {
    for (const float scale : {0.25f, 1.0f, 4.0f}) {
      // The response function takes an index and a scale, the ladder a capacitance; this product
      // is what makes both describe the same circuit.
      const float c = scale * k_tone_filter_base_capacitors[index];
      const StageFilter ladder = compact_ladder(c, static_cast<float>(fs));
      // Below 1 kHz the bilinear ladder tracks the analog curve directly.
      for (const double f : {40.0, 150.0, 400.0, 950.0}) {
        SCOPED_TRACE(testing::Message() << "index " << index << " scale " << scale << " " << f);
        const double analog =
            test::to_db(tone_filter_magnitude(index, scale, static_cast<float>(f)));
        EXPECT_NEAR(rendered_db(ladder, f, fs), analog, 0.1);
      }
      // Higher up, the ladder at f answers what the analog circuit does at the warped
      // frequency (fs / pi) tan(pi f / fs).
      for (const double f : {2000.0, 6000.0, 12000.0, 18000.0}) {
        SCOPED_TRACE(testing::Message() << "index " << index << " scale " << scale << " " << f);
        // The bilinear transform squeezes the infinite analog axis below fs / 2. At 12 kHz and 48
        // kHz sampling the tangent is 1, so the analog value is taken at 15279 Hz; at 18 kHz it is
        // taken at about 36.9 kHz.
        const double warped = fs / std::numbers::pi * std::tan(std::numbers::pi * f / fs);
        const double analog =
            test::to_db(tone_filter_magnitude(index, scale, static_cast<float>(warped)));
        EXPECT_NEAR(rendered_db(ladder, f, fs), analog, 0.1);
      }
    }
  }
}

TEST(ToneFilterResponse, ClosedFormValues) {
  EXPECT_NEAR(tone_filter_magnitude(0, 1.0f, 1000.0f), 0.019262f, 5e-7f);
  // Runs past the six real filters on purpose: an index of 6 or 7 and a zero, excessive or NaN
  // scale must still give exactly 1 at DC.
  for (std::size_t index = 0; index < 8; ++index) {
    for (const float scale : {0.0f, 0.25f, 1.0f, 4.0f, 9.0f, std::nanf("")}) {
      SCOPED_TRACE(testing::Message() << index << " / " << scale);
      EXPECT_EQ(tone_filter_magnitude(index, scale, 0.0f), 1.0f);
    }
  }
  // An index past the end acts as the last filter, 5. The next lines pin the scale limits, 0.25
  // and 4, and the symmetry in the sign of the frequency.
  EXPECT_EQ(tone_filter_magnitude(9, 1.0f, 3000.0f), tone_filter_magnitude(5, 1.0f, 3000.0f));
  EXPECT_EQ(tone_filter_magnitude(2, 0.1f, 3000.0f), tone_filter_magnitude(2, 0.25f, 3000.0f));
  EXPECT_EQ(tone_filter_magnitude(2, 7.0f, 3000.0f), tone_filter_magnitude(2, 4.0f, 3000.0f));
  EXPECT_EQ(tone_filter_magnitude(3, 1.0f, -700.0f), tone_filter_magnitude(3, 1.0f, 700.0f));
  for (std::size_t index = 0; index < 6; ++index) {
    float previous = 1.0f;
    // Steps up by 10 percent at a time. The strict comparison, starting from 1, demands a response
    // with no ripple, plateau or peak.
    for (float f = 10.0f; f < 40000.0f; f *= 1.1f) {
      const float m = tone_filter_magnitude(index, 1.0f, f);
      EXPECT_LT(m, previous) << "index " << index << " at " << f;
      previous = m;
    }
  }
}

TEST(StageFilter, PrewarpPinsTheAnalogResponseAtItsFrequency) {
  // Two-section ladder, no load: H = 1 / (1 + s (R1' C1 + R1' C2 + R2 C2) + s^2 R1' R2 C1 C2)
  // with R1' = Rs + R1.
  const double rs = 10000.0, r1 = 10000.0, r2 = 10000.0;
  // Comes to about 3.46 nF for both capacitors.
  const double c = 0.2172436 / (2.0 * std::numbers::pi * 1000.0 * 1e4);
  auto analog_db = [&](double f) {
    const std::complex<double> s(0.0, 2.0 * std::numbers::pi * f);
    const double ra = rs + r1;
    const std::complex<double> h =
        1.0 / (1.0 + s * (ra * c + ra * c + r2 * c) + s * s * (ra * r2 * c * c));
    return test::to_db(std::abs(h));
  };
  const double fs = 44100.0;
  for (const double fp : {1000.0, 5000.0, 12000.0}) {
    SCOPED_TRACE(fp);
    const StageFilter f =
        StageFilter::two_section(rs, {r1, r2}, {c, c}, k_inf, fp, static_cast<float>(fs));
    std::vector<double> out;
    // The copy is run because process changes the state and f is const.
    StageFilter run = f;
    for (int n = 0; n < 40000; ++n) {
      const double y = run.process(std::sin(2.0 * std::numbers::pi * fp * n / fs));
      if (n >= 8000) out.push_back(y);
    }
    const double measured = test::to_db(test::tone_amplitude(std::span<const double>(out), fp, fs));
    EXPECT_NEAR(measured, analog_db(fp), 0.01);
  }
  // The prewarp frequency is limited to 0.45 fs.
  StageFilter a = StageFilter::two_section(rs, {r1, r2}, {c, c}, k_inf, 30000.0, 44100.0f);
  // 0.45 times 44100 is 19845 Hz. The 30 kHz asked for above lies beyond fs / 2, where the prewarp
  // tangent would turn negative, so both filters must end up with the same coefficients and equal
  // outputs.
  StageFilter b = StageFilter::two_section(rs, {r1, r2}, {c, c}, k_inf, 0.45 * 44100.0, 44100.0f);
  for (int n = 0; n < 100; ++n) {
    const double x = std::sin(0.3 * n);
    ASSERT_EQ(a.process(x), b.process(x));
  }
}

TEST(StageFilter, HostileComponentsAndInputsStayFinite) {
  const float nan = std::nanf("");
  const float values[] = {nan, k_inf, -k_inf, 1e30f, -1e30f, 0.0f, 1e-30f};
  for (const float v : values) {
    SCOPED_TRACE(v);
    // Sound values sit between the bad ones, so the limits have to work per component and not just
    // when everything is wrong. The same bad value also serves as load and sample rate.
    StageFilter f = StageFilter::three_section(v, {v, 15000.0f, v}, {v, 1e-9f, v}, v, v);
    EXPECT_GE(f.sample_rate(), 8000.0);
    for (int n = 0; n < 200; ++n) {
      // Alternating signs are a tone at half the sample rate, the fastest swing the filter can be
      // given.
      ASSERT_TRUE(std::isfinite(f.process(n % 2 ? 1.0 : -1.0)));
    }
    f.set_params(v, {v, v, v}, {v, v, v}, v);
    f.set_components({static_cast<double>(v), {v, v, v}, {v, v, v}, static_cast<double>(v), v});
    // All four inputs go through the same filter, so a NaN or a huge value that got stuck in the
    // state would spoil the ordinary 0.5 at the end.
    for (const double x : {std::nan(""), 1e300, -1e300, 0.5}) {
      ASSERT_TRUE(std::isfinite(f.process(x)));
    }
    StageFilter two = StageFilter::two_section(v, {v, v}, {v, v}, v, v, v);
    for (int n = 0; n < 200; ++n) ASSERT_TRUE(std::isfinite(two.process(0.7)));
  }
}

TEST(StageFilterBank, EveryLaneGivesWhatItsStageFilterGives) {
  using Width = StageFilterBank::Width;
  // Each vector width (as far as this processor has it), sample by sample and in runs.
  struct Case {
    Width width;
    std::size_t run;
  };
  // A run of 1 goes through process, longer ones through process_run. Lengths 7 and 5 leave a
  // remainder against power-of-two widths.
  const Case cases[] = {{Width::sse2, 1},  {Width::sse2, 32},  {Width::avx2, 1},
                        {Width::avx2, 7},  {Width::avx512, 1}, {Width::avx512, 32},
                        {Width::avx512, 5}};
  const std::array<float, 6> caps{33e-9f, 15e-9f, 6.8e-9f, 2.2e-9f, 1e-9f, 470e-12f};
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // Each lane's input at sample n: a tone, silence (lanes 4 and 5 start at rest), and on lane 1
  // non-finite and negative zero inputs, on lane 3 a burst that drives it past the double range.
  auto input = [&](std::size_t lane, int n) {
    // From sample 30000 on all lanes are silent, which leaves 370000 samples for the bank to come
    // to rest.
    if (n >= 30000 || (lane >= 4 && n < 500)) return 0.0;
    if (lane == 1 && n % 97 == 0) return n % 2 ? nan : -inf;
    if (lane == 2 && n % 89 == 0) return -0.0;
    if (lane == 3 && n >= 25000 && n < 25003) return 1e308;
    return std::sin(0.01 * static_cast<double>((lane + 1) * n)) + 0.2;
  };
  // Component changes: c_round-like scaling, non-finite values that keep the current ones, and
  // resistors scaled down for a moment so far that lane 3's burst overflows.
  struct Change {
    int at;
    std::size_t lane;
    float c;
    float load;
    float r_scale = 1.0f;
  };
  // Lane 3's resistors shrink by 1e-7 at sample 24990 and return at 25010, so the burst at 25000
  // to 25002 falls inside that window. The last entry changes a lane whose input is already
  // silent.
  const Change changes[] = {
      {1000, 0, 4.0f * caps[0], 15000.0f},  {2000, 3, 0.25f * caps[3], 15000.0f},
      {3000, 5, std::nanf(""), k_inf},      {20000, 4, 50e-9f, 15000.0f},
      {24990, 3, caps[3], 15000.0f, 1e-7f}, {25010, 3, caps[3], 15000.0f},
      {30500, 2, 3.0f * caps[2], 15000.0f}};
  constexpr int k_samples = 400000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << static_cast<int>(c.width) << " run " << c.run);
    std::array<StageFilter, StageFilterBank::k_lanes> single{
        compact_ladder(caps[0]), compact_ladder(caps[1]), compact_ladder(caps[2]),
        compact_ladder(caps[3]), compact_ladder(caps[4]), compact_ladder(caps[5])};
    StageFilterBank bank(single, c.width);
    std::vector<StageFilterBank::Samples> in(c.run);
    std::vector<StageFilterBank::Samples> out(c.run);
    for (int n = 0; n < k_samples;) {
      // A run ends before the next change.
      int end = std::min(n + static_cast<int>(c.run), k_samples);
      for (const Change& change : changes) {
        // With runs of 32, the run starting at 992 would reach 1024; the change at 1000 cuts it to
        // 8 frames, and the next run starts with the new components.
        if (change.at > n && change.at < end) end = change.at;
        if (change.at != n) continue;
        const std::array<float, 3> cc{change.c, change.c, change.c};
        const float rs = 47000.0f * change.r_scale;
        const std::array<float, 3> r{33000.0f * change.r_scale, 15000.0f * change.r_scale,
                                     33000.0f * change.r_scale};
        single[change.lane].set_params(rs, r, cc, change.load);
        bank.set_params(change.lane, rs, r, cc, change.load);
      }
      const auto frames = static_cast<std::size_t>(end - n);
      for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t k = 0; k < StageFilterBank::k_lanes; ++k) {
          in[i][k] = input(k, n + static_cast<int>(i));
        }
        // The padding entries are not lanes: whatever they hold, they are read as 0.
        for (std::size_t k = StageFilterBank::k_lanes; k < in[i].size(); ++k) in[i][k] = 0.5;
      }
      if (c.run == 1) {
        bank.process(in[0], out[0]);
      } else {
        bank.process_run(std::span(in).first(frames), out);
      }
      bool rest = true;
      for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t k = 0; k < StageFilterBank::k_lanes; ++k) {
          const double y = single[k].process(in[i][k]);
          // Comparing bits tells -0.0 from 0.0, which ASSERT_EQ on doubles would not, and would
          // also catch NaN results that differ.
          ASSERT_EQ(std::bit_cast<std::uint64_t>(out[i][k]), std::bit_cast<std::uint64_t>(y))
              << "lane " << k << " sample " << n + static_cast<int>(i);
          // The bank reports rest for the state after the whole run, so the single filters are
          // asked after the last frame only.
          if (i + 1 == frames) rest = rest && single[k].at_rest();
        }
        for (std::size_t k = StageFilterBank::k_lanes; k < out[i].size(); ++k) {
          ASSERT_EQ(std::bit_cast<std::uint64_t>(out[i][k]), 0u) << "padding " << k;
        }
      }
      ASSERT_EQ(bank.at_rest(), rest) << "sample " << end;
      n = end;
    }
    EXPECT_TRUE(bank.at_rest());
    // Extracts the lanes again: after all changes, both the components and the state must match. A
    // NaN capacitance taken over from the change at 3000 would fail here, since NaN does not equal
    // itself.
    for (std::size_t k = 0; k < single.size(); ++k) {
      const StageFilter lane = bank.lane(k);
      EXPECT_EQ(lane.components().shunt_c, single[k].components().shunt_c);
      EXPECT_EQ(lane.components().load_r, single[k].components().load_r);
      EXPECT_EQ(lane.node_voltages(), single[k].node_voltages());
    }
  }
}

}  // namespace
}  // namespace sigwork
