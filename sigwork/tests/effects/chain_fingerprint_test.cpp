// The whole chain's output pinned, every unit on, for each type of each unit: a change that
// makes the chain cheaper must leave what it computes as it is (within 1e-6 per sample).

#include "sigwork/effects/chain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "signal_probe.hpp"

namespace sigwork {
namespace {

constexpr float k_rate = 48000.0f;
// A quarter of a second at 48 kHz. The expected sums depend on this length.
constexpr std::size_t k_length = 12000;
constexpr std::size_t k_switch_at = 6000;  // where the second settings take over
// Must ascend and stay below k_length, because render walks the list once with a single cursor.
// 5999 and 6001 sit on either side of the switch at 6000.
constexpr std::size_t k_probe_at[] = {1000, 3000, 5999, 6001, 9000, 11999};

// The discrete choices that vary between cases. The cases fill this by position, so reordering the
// fields would silently change what they select.
struct Types {
  std::uint8_t filter_mode;
  std::uint8_t dist_shape;
  std::uint8_t chorus_voices;
  std::uint8_t lfo_shape;
  std::uint8_t delay_type;
  std::uint8_t reverb_type;
  std::uint8_t rotary_speed;
};

// Every unit audible, at settings that reach into each unit's working range.
FxSettings heavy(const Types& t) {
  // Fields not assigned here keep the defaults of FxSettings, so the pinned numbers depend on
  // those defaults too.
  FxSettings s;
  s.fxfilter_mode = t.filter_mode;
  s.fxfilter_cutoff = 1200.0f;
  s.fxfilter_res = 0.5f;
  s.fxfilter_mix = 0.7f;
  s.dist_shape = t.dist_shape;
  s.dist_drive = 6.0f;
  s.dist_tone = 0.6f;
  s.dist_mix = 0.6f;
  s.dist_bias = 0.2f;
  s.dist_low_cut = 60.0f;
  s.dist_presence = 4.0f;
  s.dist_xover = 200.0f;
  s.dist_keep = 0.3f;
  s.chorus_voices = t.chorus_voices;
  // One LFO shape drives both the chorus and, below, the flanger.
  s.chorus_shape = t.lfo_shape;
  s.chorus_rate = 0.8f;
  s.chorus_depth = 5.0f;
  s.chorus_delay = 12.0f;
  s.chorus_mix = 0.5f;
  s.chorus_spread = 0.8f;
  s.chorus_phase = 90.0f;
  s.chorus_tone = 8000.0f;
  s.chorus_drift = 0.3f;
  s.flanger_shape = t.lfo_shape;
  s.flanger_rate = 0.4f;
  s.flanger_depth = 2.0f;
  s.flanger_delay = 3.0f;
  s.flanger_feedback = 0.6f;
  s.flanger_mix = 0.4f;
  s.flanger_phase = 90.0f;
  s.flanger_damp = 9000.0f;
  s.delay_type = t.delay_type;
  s.delay_time = 0.07f;
  s.delay_feedback = 0.6f;
  s.delay_mix = 0.3f;
  s.delay_low_cut = 100.0f;
  s.delay_high_cut = 7000.0f;
  s.reverb_type = t.reverb_type;
  s.reverb_size = 0.7f;
  s.reverb_damp = 0.4f;
  s.reverb_width = 1.0f;
  s.reverb_mix = 0.3f;
  s.eq_low_cut = 40.0f;
  s.eq_low_freq = 120.0f;
  s.eq_low_gain = 3.0f;
  s.eq_mid_freq = 1000.0f;
  s.eq_mid_gain = 6.0f;
  s.eq_mid_q = 1.2f;
  s.eq_high_freq = 6000.0f;
  s.eq_high_gain = -3.0f;
  s.eq_high_cut = 16000.0f;
  s.eq_mix = 1.0f;
  s.rotary_speed = t.rotary_speed;
  s.rotary_distance = 0.6f;
  s.rotary_spread = 120.0f;
  s.rotary_balance = 0.5f;
  s.rotary_mix = 1.0f;
  return s;
}

// The same units with their continuous settings moved, so cached coefficients must follow.
FxSettings moved(FxSettings s) {
  // s is a copy, so the caller's first settings stay as they were. The type selectors are not
  // touched, which keeps each case on its own unit types across the switch.
  s.fxfilter_cutoff = 3000.0f;
  s.dist_drive = 9.0f;
  s.dist_bias = -0.3f;
  s.dist_presence = -6.0f;
  s.chorus_rate = 1.7f;
  s.chorus_depth = 3.0f;
  s.flanger_rate = 0.9f;
  s.flanger_feedback = -0.5f;
  s.delay_time = 0.11f;
  s.delay_high_cut = 4000.0f;
  s.reverb_size = 0.4f;
  s.reverb_damp = 0.7f;
  s.eq_mid_freq = 2500.0f;
  s.eq_mid_gain = -4.0f;
  s.rotary_distance = 0.3f;
  // The one on/off setting changed here; the others are continuous.
  s.rotary_brake = true;
  return s;
}

// Condenses a render into a few numbers that catch different changes: rms follows the level but
// not the sign, sum follows sign and offset, and lag_product follows how neighbouring samples
// relate. The probes hold left and right at single instants, which totals could average away.
struct Fingerprint {
  double rms;
  double sum;
  double lag_product;  // sum of x[n] * x[n - 1], both channels
  float probes[std::size(k_probe_at)][2];
};

// Runs a new chain over a fixed signal, one sample at a time, and gathers the totals and probes on
// the way. The chain is not reset at the switch, so the second half also depends on filter, delay
// and reverb state left by the first.
Fingerprint render(const Types& types) {
  FxParams params(FxSettings{}, k_default_fx_order);
  for (plugkit::BoolParam* on :
       {&params.filter.on, &params.dist.on, &params.chorus.on, &params.flanger.on, &params.delay.on,
        &params.reverb.on, &params.eq.on, &params.rotary.on}) {
    // Has to happen before update_from_params, which carries the switches into the chain. The
    // sound settings go to run_slots with each sample instead.
    on->set_value(true);
  }
  auto chain = std::make_unique<FxChain>(k_rate);
  chain->update_from_params(params);
  const FxSettings first = heavy(types);
  const FxSettings second = moved(first);
  // A steady tone plus noise. Both must come out identical on every run, or the pinned values
  // would not match.
  const auto tone = test::sine(220.0, k_rate, k_length, 0.4f);
  const auto noise = test::noise(k_length, 0.2f, 11);

  // Zeroes the running totals and probes. Until the final square root, f.rms holds the plain sum
  // of squares.
  Fingerprint f{};
  StereoSample previous{};
  std::size_t probe = 0;
  for (std::size_t n = 0; n < k_length; ++n) {
    const StereoSample y = chain->run_slots(tone[n] + noise[n], n < k_switch_at ? first : second);
    // The casts make the arithmetic double, so rounding over 24000 values stays far below the
    // tolerances.
    f.sum += static_cast<double>(y.left) + y.right;
    f.rms += static_cast<double>(y.left) * y.left + static_cast<double>(y.right) * y.right;
    // previous starts at zero, so the first sample adds nothing.
    f.lag_product +=
        static_cast<double>(y.left) * previous.left + static_cast<double>(y.right) * previous.right;
    previous = y;
    // The bound is tested first, since probe equals the list's size once the last probe is taken.
    if (probe < std::size(k_probe_at) && n == k_probe_at[probe]) {
      f.probes[probe][0] = y.left;
      f.probes[probe][1] = y.right;
      ++probe;
    }
  }
  // Two channels of 12000 samples make 24000 squares to average.
  f.rms = std::sqrt(f.rms / (2.0 * k_length));
  return f;
}

TEST(FxChain, OutputOfEveryUnitTypeStaysAsPinned) {
  struct Case {
    const char* name;
    Types types;
    Fingerprint expected;
  };
  // Together the four cases use filter modes 0 to 3, distortion shapes 0 to 2, 1 to 4 voices, both
  // LFO shapes, delay types 0 to 3, reverb types 0 to 2 and rotary speeds 0 to 2, though not every
  // combination. The numbers belong to the exact settings, signal, rate and length above; changing
  // any of those calls for new ones.
  const Case cases[] = {
      {"lowpass soft 2 voices sine digital room slow",
       {0, 0, 2, 0, 0, 0, 1},
       {0.068301275089,
        35.2175731064,
        110.400690494,
        {{0.0533915795f, 0.0533077158f},
         {0.00858461671f, 0.0034989859f},
         {-0.0153779108f, -0.0156053109f},
         {0.0528821126f, 0.0516917221f},
         {0.0259759203f, 0.0448105708f},
         {-0.058863733f, -0.0666726828f}}}},
      {"highpass hard 3 voices triangle ping-pong hall fast",
       {1, 1, 3, 1, 1, 1, 2},
       {0.0325814827999,
        28.0609849456,
        23.2754055758,
        {{0.037476141f, 0.0352903269f},
         {-0.0290859286f, 0.00638549402f},
         {0.00588087924f, 0.00754566723f},
         {0.0301015899f, 0.0232576281f},
         {0.0152784139f, 0.0132906483f},
         {-0.025533082f, -0.0104377717f}}}},
      {"bandpass fold 4 voices sine tape plate fast",
       {2, 2, 4, 0, 2, 2, 2},
       {0.0323924043926,
        27.8187627231,
        23.5582738112,
        {{0.00906653795f, 0.00710135512f},
         {-0.0139793325f, -0.00418782886f},
         {0.0263085235f, 0.0161701571f},
         {0.00837690942f, 0.0253045112f},
         {0.0132532269f, 0.00626787357f},
         {0.00331162871f, -0.0109269479f}}}},
      {"notch soft 1 voice triangle bbd hall stop",
       {3, 0, 1, 1, 3, 1, 0},
       {0.0820367309724,
        19.6330750445,
        159.461703859,
        {{0.0725395307f, 0.0725395381f},
         {0.0443198569f, 0.0438402519f},
         {0.0371426642f, 0.0342229344f},
         {0.132820919f, 0.137798399f},
         {0.0302944854f, 0.0267961435f},
         {-0.136465386f, -0.056351468f}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fingerprint f = render(c.types);
    // Each sum may move by 1e-6 per sample at most.
    const double samples = 2.0 * k_length;
    // Moving every sample by at most 1e-6 moves the rms by at most 1e-6, so this limit needs no
    // scaling.
    EXPECT_NEAR(f.rms, c.expected.rms, 1e-6);
    // 1e-6 times 24000 values allows the sum to drift by 0.024.
    EXPECT_NEAR(f.sum, c.expected.sum, 1e-6 * samples);
    EXPECT_NEAR(f.lag_product, c.expected.lag_product, 1e-6 * samples);
    for (std::size_t i = 0; i < std::size(k_probe_at); ++i) {
      SCOPED_TRACE(k_probe_at[i]);
      // Index 0 is the left channel and 1 the right, as render stores them.
      EXPECT_NEAR(f.probes[i][0], c.expected.probes[i][0], 1e-6);
      EXPECT_NEAR(f.probes[i][1], c.expected.probes[i][1], 1e-6);
    }
  }
}

}  // namespace
}  // namespace sigwork
