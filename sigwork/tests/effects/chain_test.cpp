#include "sigwork/effects/chain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "signal_probe.hpp"
#include "sigwork/effects/master_output.hpp"
#include "support/allocation_counter.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_unit_gain = 1.0f;

// Settings in which every unit that has a mix gate is idle.
FxSettings all_idle() {
  FxSettings s;
  s.fxfilter_cutoff = 1000.0f;
  s.dist_drive = 1.0f;
  s.dist_tone = 1.0f;
  s.dist_low_cut = 20.0f;
  s.dist_xover = 150.0f;
  s.chorus_rate = 0.6f;
  s.chorus_depth = 4.0f;
  s.chorus_delay = 12.0f;
  s.chorus_voices = 2;
  s.chorus_tone = 20000.0f;
  s.delay_time = 0.05f;
  s.delay_feedback = 0.8f;
  s.delay_low_cut = 20.0f;
  s.delay_high_cut = 20000.0f;
  s.reverb_size = 0.6f;
  s.flanger_rate = 0.25f;
  s.flanger_depth = 2.0f;
  s.flanger_delay = 3.0f;
  s.flanger_damp = 20000.0f;
  s.eq_low_cut = 20.0f;
  s.eq_low_freq = 120.0f;
  s.eq_mid_freq = 1000.0f;
  s.eq_mid_q = 1.0f;
  s.eq_high_freq = 6000.0f;
  s.eq_high_gain = 6.0f;
  s.eq_high_cut = 20000.0f;
  s.rotary_distance = 0.6f;
  s.rotary_spread = 120.0f;
  s.rotary_speed = 2;
  return s;
}

// all_idle with every unit mixed in (the distortion driven hard).
FxSettings every_unit_mixed() {
  FxSettings s = all_idle();
  s.fxfilter_mix = 0.7f;
  s.dist_mix = 0.5f;
  s.dist_drive = 4.0f;
  s.chorus_mix = 0.4f;
  s.flanger_mix = 0.3f;
  s.delay_mix = 0.3f;
  s.reverb_mix = 0.3f;
  s.eq_mix = 1.0f;
  s.rotary_mix = 0.8f;
  return s;
}

FxEnables only(std::initializer_list<EffectKind> kinds) {
  FxEnables e{};
  for (EffectKind k : kinds) e[static_cast<std::size_t>(k)] = true;
  return e;
}

TEST(FxChain, SlotValuesNormaliseIntoTheOrder) {
  FxParams params(FxSettings{}, k_default_fx_order);
  const int slots[] = {3, 3, 0, 9, 1, 1, 1, 1};
  for (std::size_t i = 0; i < 8; ++i) params.slots[i].kind.set_value(slots[i]);
  FxChain chain(44100.0f);
  chain.update_from_params(params);
  const FxOrder expected{EffectKind::Chorus,  EffectKind::Filter, EffectKind::Distortion,
                         EffectKind::Flanger, EffectKind::Delay,  EffectKind::Reverb,
                         EffectKind::Eq,      EffectKind::Rotary};
  EXPECT_EQ(chain.order(), expected);
}

// Fifth harmonic against the fundamental of a 300 Hz tone after Filter (400 Hz low pass)
// and Distortion (hard, drive 10), in the order that the slot values give.
double fifth_harmonic_db(const int (&slots)[8]) {
  FxParams params(FxSettings{}, k_default_fx_order);
  for (std::size_t i = 0; i < 8; ++i) params.slots[i].kind.set_value(slots[i]);
  params.filter.on.set_value(true);
  params.dist.on.set_value(true);
  const float rate = 44100.0f;
  FxChain chain(rate);
  chain.update_from_params(params);
  FxSettings s = all_idle();
  s.fxfilter_mix = 1.0f;
  s.fxfilter_cutoff = 400.0f;
  s.fxfilter_res = 0.2f;
  s.dist_shape = 1;
  s.dist_drive = 10.0f;
  s.dist_mix = 1.0f;
  std::vector<float> out;
  for (float x : test::sine(300.0, rate, 32768, 0.5f)) out.push_back(chain.run_slots(x, s).left);
  const std::span<const float> tail = std::span<const float>(out).last(16384);
  return test::to_db(test::tone_amplitude(tail, 1500.0, rate) /
                     test::tone_amplitude(tail, 300.0, rate));
}

TEST(FxChain, OrderDecidesBetweenUnitsThatDoNotCommute) {
  // 3,3,0,9,1,...: Filter before Distortion, the distortion's harmonics pass unfiltered.
  const double filter_first = fifth_harmonic_db({3, 3, 0, 9, 1, 1, 1, 1});
  const double distortion_first = fifth_harmonic_db({2, 1, 0, 0, 0, 0, 0, 0});
  EXPECT_GT(filter_first, -25.0);
  EXPECT_GT(filter_first - distortion_first, 15.0);
}

struct FadeCase {
  float rate;
  std::size_t fade_samples;
};

TEST(FxChain, SwitchedOffFadesOutOverTenMillisecondsThenPassesAndRestartsFromSilence) {
  const FadeCase cases[] = {{44100.0f, 441}, {48000.0f, 480}};
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.rate);
    // A notch at the tone: the wet filter output is (nearly) silent, so the output shows
    // the slot's fade as x * (1 - fade).
    FxSettings s = all_idle();
    s.fxfilter_mix = 1.0f;
    s.fxfilter_mode = 3;
    s.fxfilter_cutoff = 5000.0f;
    const auto in = test::sine(5000.0, c.rate, 12000);
    FxChain chain(c.rate);
    chain.update_enable_edges(only({EffectKind::Filter}), k_default_fx_order);
    const std::size_t off = 4000;
    const std::size_t on_again = 8000;
    std::vector<float> out;
    for (std::size_t n = 0; n < in.size(); ++n) {
      if (n == off) chain.update_enable_edges(FxEnables{}, k_default_fx_order);
      if (n == on_again) chain.update_enable_edges(only({EffectKind::Filter}), k_default_fx_order);
      out.push_back(chain.run_slots(in[n], s).left);
    }
    const float step = 1.0f / (0.01f * c.rate);
    for (std::size_t n = off; n < on_again; ++n) {
      if (std::fabs(in[n]) < 0.1f) continue;
      const double fade = 1.0 - out[n] / in[n];
      if (n < off + c.fade_samples - 1) {
        ASSERT_NE(out[n], in[n]) << n;
        ASSERT_NEAR(fade, 1.0 - (n - off + 1) * step, 0.003) << n;
      } else {
        ASSERT_EQ(out[n], in[n]) << n;  // faded out: the slot passes the signal untouched
      }
    }
    // Switched on again: the filter was reset and its input ramps from 0, so it adds
    // nothing on its first sample (old state would ring), then fades in over 10 ms.
    EXPECT_EQ(out[on_again], in[on_again]);
    const std::size_t done = on_again + 3 * c.fade_samples;
    EXPECT_LT(test::peak(std::span<const float>(out).subspan(done, 1000)), 0.01f);
  }
}

// Renders a burst of noise through an echo delay, switching the delay off at 0.2 s and on
// again after `off_samples`; returns the output from the moment it is switched on again.
std::vector<float> delay_after_toggle(std::size_t off_samples) {
  const float rate = 44100.0f;
  FxSettings s = all_idle();
  s.delay_mix = 0.5f;
  FxChain chain(rate);
  chain.update_enable_edges(only({EffectKind::Delay}), k_default_fx_order);
  const auto burst = test::noise(4410);
  const std::size_t off = 8820;
  std::vector<float> out;
  for (std::size_t n = 0; n < off + off_samples + 22050; ++n) {
    if (n == off) chain.update_enable_edges(FxEnables{}, k_default_fx_order);
    if (n == off + off_samples) {
      chain.update_enable_edges(only({EffectKind::Delay}), k_default_fx_order);
    }
    const float y = chain.run_slots(n < burst.size() ? burst[n] : 0.0f, s).left;
    if (n >= off + off_samples) out.push_back(y);
  }
  return out;
}

TEST(FxChain, AUnitLeavingZeroMixDoesNotMuteTheChain) {
  // The filter's slot goes idle at mix 0 and restarts with its input ramped from 0 when the
  // mix rises; at a small mix the output must stay close to the input meanwhile.
  const float rate = 44100.0f;
  const auto in = test::sine(1000.0, rate, 4000);
  FxSettings s = all_idle();
  s.fxfilter_cutoff = 2000.0f;
  FxChain chain(rate);
  chain.update_enable_edges(only({EffectKind::Filter}), k_default_fx_order);
  for (std::size_t n = 0; n < in.size(); ++n) {
    s.fxfilter_mix = n < 2000 ? 0.0f : 0.01f;
    const float y = chain.run_slots(in[n], s).left;
    ASSERT_NEAR(y, in[n], 0.02f) << n;
  }
}

TEST(FxChain, ADelaySwitchedOnAgainReplaysNoOldEchoes) {
  for (float y : delay_after_toggle(4410)) ASSERT_EQ(y, 0.0f);
  // switched on again while still fading out: the fade turns round, the echoes go on
  EXPECT_GT(test::peak(delay_after_toggle(200)), 0.01f);
}

TEST(FxChain, ZeroMixIdlesEveryUnitButTheDistortion) {
  const EffectKind gated[] = {EffectKind::Filter, EffectKind::Chorus, EffectKind::Flanger,
                              EffectKind::Delay,  EffectKind::Reverb, EffectKind::Eq,
                              EffectKind::Rotary};
  const auto in = test::noise(4000);
  const auto render = [&](EffectKind kind, float mix) {
    FxSettings s = all_idle();
    s.fxfilter_mix = s.chorus_mix = s.flanger_mix = s.delay_mix = s.eq_mix = s.rotary_mix =
        s.reverb_mix = 0.0f;
    switch (kind) {
      case EffectKind::Filter:
        s.fxfilter_mix = mix;
        break;
      case EffectKind::Chorus:
        s.chorus_mix = mix;
        break;
      case EffectKind::Flanger:
        s.flanger_mix = mix;
        break;
      case EffectKind::Delay:
        s.delay_mix = mix;
        break;
      case EffectKind::Reverb:
        s.reverb_mix = mix;
        break;
      case EffectKind::Eq:
        s.eq_mix = mix;
        break;
      case EffectKind::Rotary:
        s.rotary_mix = mix;
        break;
      default:
        s.dist_mix = mix;
        break;
    }
    FxChain chain(44100.0f);
    FxEnables all;
    all.fill(true);
    all[static_cast<std::size_t>(EffectKind::Distortion)] = kind == EffectKind::Distortion;
    chain.update_enable_edges(all, k_default_fx_order);
    double difference = 0.0;
    for (float x : in) {
      const StereoSample y = chain.run_slots(x, s);
      difference += std::fabs(y.left - x) + std::fabs(y.right - x);
    }
    return difference;
  };
  for (EffectKind kind : gated) {
    SCOPED_TRACE(display_name(kind));
    EXPECT_EQ(render(kind, 0.0f), 0.0);
    EXPECT_GT(render(kind, 0.5f), 1.0);
  }
  // the distortion runs at mix 0: low cut, all-pass and 31 samples of latency
  EXPECT_GT(render(EffectKind::Distortion, 0.0f), 100.0);
}

TEST(FxChain, MasterStageScalesClampsAndSilencesNonFinite) {
  struct Case {
    float in;
    float gain;
    float expected;
  };
  const Case cases[] = {
      {0.1f, 1.0f, 1.8621f},
      {1.0f, 1.0f, 4.0f},
      {-1.0f, 1.0f, -4.0f},
      {0.2f, 0.5f, 1.8621f},
      {k_nan, 1.0f, 0.0f},
      {0.1f, k_nan, 0.0f},
      {std::numeric_limits<float>::infinity(), 1.0f, 0.0f},
      {0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " at gain " << c.gain);
    OscBuffer scope;
    StereoSample out{c.in, -c.in};
    master_output({&out, 1}, {&c.gain, 1}, scope);
    EXPECT_FLOAT_EQ(out.left, c.expected);
    EXPECT_FLOAT_EQ(out.right, -c.expected);
  }
}

TEST(FxChain, MasterStageRunGivesWhatSingleSamplesGive) {
  // A run of 32 with a gain that moves every sample, through the clamp and non-finite inputs.
  constexpr std::size_t n = 32;
  std::array<StereoSample, n> run;
  std::array<float, n> gains;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = 0.37f * static_cast<float>(i) - 5.0f;
    run[i] = {x, i % 7 == 3 ? k_nan : -0.5f * x};
    gains[i] = i == 11 ? std::numeric_limits<float>::infinity() : 0.05f * static_cast<float>(i);
  }
  std::array<StereoSample, n> single = run;
  OscBuffer run_scope;
  OscBuffer single_scope;
  master_output(run, gains, run_scope);
  for (std::size_t i = 0; i < n; ++i) {
    master_output({&single[i], 1}, {&gains[i], 1}, single_scope);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(run[i].left),
              std::bit_cast<std::uint32_t>(single[i].left)) << i;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(run[i].right),
              std::bit_cast<std::uint32_t>(single[i].right)) << i;
  }
  EXPECT_EQ(run_scope.snapshot(), single_scope.snapshot());
}

TEST(FxChain, MasterStageFeedsTheScopeWithTheMonoOutput) {
  // A rising edge at the first sample, so the scope's window starts at it once complete.
  OscBuffer scope;
  std::vector<float> expected;
  for (std::size_t n = 0; n < OscBuffer::k_window; ++n) {
    const float left = 0.01f + 0.001f * static_cast<float>(n % 50);
    StereoSample out{left, 0.5f * left};
    master_output({&out, 1}, {&k_unit_gain, 1}, scope);
    expected.push_back((out.left + out.right) * 0.5f);
  }
  const auto window = scope.snapshot();
  for (std::size_t n = 0; n < OscBuffer::k_window; ++n) ASSERT_FLOAT_EQ(window[n], expected[n]);
}

// Sets every float field of the settings from the sweep values and the mode bytes from v.
void sweep(FxSettings& s, std::size_t& v) {
  float* fields[] = {&s.dist_drive,       &s.dist_tone,       &s.dist_mix,      &s.dist_bias,
                     &s.dist_low_cut,     &s.dist_presence,   &s.dist_xover,    &s.dist_keep,
                     &s.chorus_rate,      &s.chorus_depth,    &s.chorus_delay,  &s.chorus_mix,
                     &s.chorus_spread,    &s.chorus_phase,    &s.chorus_tone,   &s.chorus_drift,
                     &s.delay_time,       &s.delay_feedback,  &s.delay_mix,     &s.delay_low_cut,
                     &s.delay_high_cut,   &s.reverb_size,     &s.reverb_damp,   &s.reverb_width,
                     &s.reverb_mix,       &s.flanger_rate,    &s.flanger_depth, &s.flanger_delay,
                     &s.flanger_feedback, &s.flanger_mix,     &s.flanger_phase, &s.flanger_damp,
                     &s.fxfilter_cutoff,  &s.fxfilter_res,    &s.fxfilter_mix,  &s.eq_low_cut,
                     &s.eq_low_freq,      &s.eq_low_gain,     &s.eq_mid_freq,   &s.eq_mid_gain,
                     &s.eq_mid_q,         &s.eq_high_freq,    &s.eq_high_gain,  &s.eq_high_cut,
                     &s.eq_mix,           &s.rotary_distance, &s.rotary_spread, &s.rotary_balance,
                     &s.rotary_mix};
  for (float* f : fields) {
    *f = test::k_sweep_values[v % std::size(test::k_sweep_values)];
    v += 3;
  }
  const auto byte = [&](unsigned count) { return static_cast<std::uint8_t>(v++ % count); };
  s.rotary_speed = byte(4);
  s.rotary_brake = byte(2) == 1;
  s.chorus_voices = byte(6);
  s.fxfilter_mode = byte(6);
  s.delay_type = byte(5);
  s.dist_shape = byte(4);
  s.reverb_type = byte(4);
  s.chorus_shape = byte(3);
  s.flanger_shape = byte(3);
}

TEST(FxChain, SweptAndNonFiniteSettingsStayCleanWithoutAllocating) {
  for (float rate : {44100.0f, 8000.0f, 1000.0f}) {
    SCOPED_TRACE(rate);
    FxParams params(all_idle(), k_default_fx_order);
    params.filter.on.set_value(true);
    params.dist.on.set_value(true);
    params.chorus.on.set_value(true);
    params.flanger.on.set_value(true);
    params.delay.on.set_value(true);
    params.reverb.on.set_value(true);
    params.eq.on.set_value(true);
    params.rotary.on.set_value(true);
    auto chain = std::make_unique<FxChain>(rate);
    const auto in = test::noise(30000, 2.0f);
    FxSettings s = all_idle();
    std::size_t v = 0;
    OscBuffer scope;
    const test_support::AllocationCounter allocations;
    for (std::size_t n = 0; n < in.size(); ++n) {
      if (n % 256 == 0) chain->update_from_params(params);
      if (n % 101 == 0) sweep(s, v);
      const StereoSample y = chain->run_slots(n < 20000 ? in[n] : 0.0f, s);
      StereoSample out = y;
      master_output({&out, 1}, {&k_unit_gain, 1}, scope);
      ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << n;
      ASSERT_NE(std::fpclassify(out.left), FP_SUBNORMAL) << n;
      ASSERT_NE(std::fpclassify(out.right), FP_SUBNORMAL) << n;
    }
    EXPECT_EQ(allocations.count(), 0u);
  }
}

TEST(FxChain, OutputDoesNotDependOnTheBlockSize) {
  const auto in = test::noise(25600, 0.5f);
  const FxSettings s = every_unit_mixed();
  const auto render = [&](std::size_t block) {
    FxParams params(s, k_default_fx_order);  // every unit with a mix above 0 is on
    FxChain chain(44100.0f);
    std::vector<StereoSample> out;
    for (std::size_t n = 0; n < in.size(); ++n) {
      if (n == 12800) params.chorus.on.set_value(false);
      if (n % block == 0) chain.update_from_params(params);
      out.push_back(chain.run_slots(in[n], s));
    }
    return out;
  };
  const auto single = render(1);
  EXPECT_EQ(render(64), single);
  EXPECT_EQ(render(256), single);
}

TEST(FxChain, RunsGiveWhatSingleSamplesGive) {
  // Every unit on; along the way mixes go to 0 and back (inside a run and for whole runs),
  // units are switched off and on between runs and the order changes, so that slots start,
  // fade, idle and restart within and across runs.
  const auto in = test::noise(12000, 0.5f);
  const FxSettings base = every_unit_mixed();
  const auto settings_at = [&](std::size_t n) {
    FxSettings s = base;
    if (n >= 1000 && n < 1013) s.chorus_mix = 0.0f;    // inside one run
    if (n >= 2048 && n < 4096) s.reverb_mix = 0.0f;    // whole runs
    if (n >= 5000 && n < 5003) s.fxfilter_mix = 0.0f;  // across a run's end
    return s;
  };
  // Enables and order change between runs: at multiples of 224, where runs of 32, 7 and 2
  // all start.
  const auto enables_at = [](std::size_t n) {
    FxEnables e{true, true, true, true, true, true, true, true};
    if (n >= 3136 && n < 7168) e[static_cast<std::size_t>(EffectKind::Delay)] = false;
    if (n >= 6048 && n < 6496) e[static_cast<std::size_t>(EffectKind::Distortion)] = false;
    return e;
  };
  const auto order_at = [](std::size_t n) {
    FxOrder order = k_default_fx_order;
    if (n >= 8064) std::swap(order[1], order[6]);
    return order;
  };
  const auto render = [&](std::size_t run) {
    FxChain chain(44100.0f);
    std::vector<StereoSample> out(in.size());
    std::vector<FxSettings> settings(FxChain::k_max_block);
    std::vector<const FxSettings*> refs(FxChain::k_max_block);
    for (std::size_t start = 0; start < in.size(); start += run) {
      chain.update_enable_edges(enables_at(start), order_at(start));
      const std::size_t frames = std::min(run, in.size() - start);
      if (run == 1) {
        out[start] = chain.run_slots(in[start], settings_at(start));
        continue;
      }
      for (std::size_t i = 0; i < frames; ++i) {
        settings[i] = settings_at(start + i);
        refs[i] = &settings[i];
      }
      chain.run_block(std::span(in).subspan(start, frames), refs,
                      std::span(out).subspan(start, frames));
    }
    return out;
  };
  const auto single = render(1);
  for (const std::size_t run : {32u, 7u, 2u}) {
    SCOPED_TRACE(run);
    const auto runs = render(run);
    ASSERT_EQ(runs.size(), single.size());
    for (std::size_t n = 0; n < single.size(); ++n) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(runs[n]), std::bit_cast<std::uint64_t>(single[n]))
          << "sample " << n;
    }
  }
}

TEST(FxChain, FilterRunsGiveWhatSingleSamplesGive) {
  // The filter's run form tunes only where the settings change and keeps to the left filter
  // while the signal is mono; a chorus ahead of it makes the signal stereo where it runs.
  struct Case {
    const char* name;
    bool chorus_ahead;
    void (*settings_at)(FxSettings& s, std::size_t n);
  };
  const Case cases[] = {
      {"settled", false, [](FxSettings&, std::size_t) {}},
      {"cutoff moving each sample", false,
       [](FxSettings& s, std::size_t n) {
         s.fxfilter_cutoff = 300.0f + static_cast<float>(n % 97) * 40.0f;
       }},
      {"mode and resonance change inside runs", false,
       [](FxSettings& s, std::size_t n) {
         s.fxfilter_mode = static_cast<std::uint8_t>((n / 5) % 6);
         if (n % 11 == 3) s.fxfilter_res = 0.95f;
       }},
      {"non-finite settings", false,
       [](FxSettings& s, std::size_t n) {
         if (n % 13 < 4) s.fxfilter_cutoff = k_nan;
         if (n % 17 < 6) s.fxfilter_res = k_nan;
         if (n % 19 == 0) s.fxfilter_cutoff = std::numeric_limits<float>::infinity();
         if (n % 23 == 1) s.fxfilter_mix = k_nan;
         if (n % 29 == 2) s.fxfilter_res = -0.0f;
       }},
      {"stereo from inside a run", true,
       [](FxSettings& s, std::size_t n) {
         s.chorus_mix = n < 1005 ? 0.0f : 0.5f;
         s.chorus_spread = 1.0f;
         s.chorus_phase = 90.0f;
         if (n % 7 == 0) s.fxfilter_cutoff = 2500.0f;
       }},
  };
  const auto in = test::noise(3000, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FxOrder order = k_default_fx_order;
    if (c.chorus_ahead) std::swap(order[0], order[3]);  // the chorus first
    const FxEnables enables =
        c.chorus_ahead ? only({EffectKind::Filter, EffectKind::Chorus}) : only({EffectKind::Filter});
    const auto settings_at = [&](std::size_t n) {
      FxSettings s = all_idle();
      s.fxfilter_mix = 0.6f;
      s.fxfilter_cutoff = 1200.0f;
      s.fxfilter_res = 0.5f;
      s.fxfilter_mode = 0;
      c.settings_at(s, n);
      return s;
    };
    const auto render = [&](std::size_t run) {
      FxChain chain(44100.0f);
      chain.update_enable_edges(enables, order);
      std::vector<StereoSample> out(in.size());
      std::vector<FxSettings> settings(FxChain::k_max_block);
      std::vector<const FxSettings*> refs(FxChain::k_max_block);
      for (std::size_t start = 0; start < in.size(); start += run) {
        const std::size_t frames = std::min(run, in.size() - start);
        if (run == 1) {
          out[start] = chain.run_slots(in[start], settings_at(start));
          continue;
        }
        // Runs of the settled case share one settings object, the others one per sample.
        for (std::size_t i = 0; i < frames; ++i) {
          settings[i] = settings_at(start + i);
          refs[i] = &c == &cases[0] ? &settings[0] : &settings[i];
        }
        chain.run_block(std::span(in).subspan(start, frames), refs,
                        std::span(out).subspan(start, frames));
      }
      return out;
    };
    const auto single = render(1);
    if (c.chorus_ahead) {
      ASSERT_FALSE(std::all_of(single.begin(), single.end(),
                               [](StereoSample x) { return x.is_mono(); }));
    }
    for (const std::size_t run : {32u, 7u}) {
      SCOPED_TRACE(run);
      const auto runs = render(run);
      for (std::size_t n = 0; n < single.size(); ++n) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(runs[n]), std::bit_cast<std::uint64_t>(single[n]))
            << "sample " << n;
      }
    }
  }
}

// Runs through run_block against run_slots sample by sample, with the distortion switched on
// (fading in), running steadily, switched off (fading out) and on again, its settings moving,
// on a mono signal and on one that turns stereo ahead of it.
TEST(FxChain, RunBlockGivesWhatRunSlotsGives) {
  struct Case {
    const char* name;
    FxOrder order;
    // The chorus ahead of the distortion has a mix in these samples and makes the signal
    // stereo; mono again after, the distortion must keep running both its units.
    std::size_t stereo_from;
    std::size_t stereo_until;
  };
  // Nothing that keeps a memory of the stereo part between the chorus and the distortion.
  const FxOrder chorus_first{EffectKind::Chorus, EffectKind::Distortion, EffectKind::Filter,
                             EffectKind::Eq,     EffectKind::Flanger,    EffectKind::Delay,
                             EffectKind::Rotary, EffectKind::Reverb};
  const Case cases[] = {
      {"mono", k_default_fx_order, 0, 0},
      {"turning stereo ahead of the distortion", chorus_first, 1900, 3000},
  };
  const float rate = 44100.0f;
  // Loud, quiet, silent, loud again.
  std::vector<float> in = test::noise(2200, 1.2f, 3);
  for (float x : test::noise(700, 0.003f, 4)) in.push_back(x);
  in.resize(in.size() + 900, 0.0f);
  for (float x : test::sine(190.0, rate, 1500, 0.9f)) in.push_back(x);
  const std::size_t run_lengths[] = {32, 1, 5, 31, 32, 17};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FxSettings> settings;
    for (std::size_t n = 0; n < in.size(); ++n) {
      FxSettings s = all_idle();
      s.fxfilter_mix = 0.5f;
      s.chorus_mix = n >= c.stereo_from && n < c.stereo_until ? 0.5f : 0.0f;
      s.chorus_spread = 1.0f;
      s.chorus_phase = 90.0f;
      s.reverb_mix = 0.2f;
      s.dist_shape = static_cast<std::uint8_t>(n / 1100 % 3);
      s.dist_drive = 2.0f + (n % 800) * 0.02f;
      s.dist_mix = 0.4f + (n % 300) / 600.0f;
      s.dist_bias = n < 3000 ? 0.0f : 0.3f;
      s.dist_keep = 0.25f;
      s.dist_presence = 3.0f;
      settings.push_back(s);
    }
    FxChain runs(rate);
    FxChain single(rate);
    std::size_t n = 0;
    for (std::size_t r = 0; n < in.size(); ++r) {
      // The distortion switched on (fading in from silence), off and on again before it has
      // faded out, then off until it stops and on again (a restart).
      FxEnables enables = only(
          {EffectKind::Filter, EffectKind::Distortion, EffectKind::Chorus, EffectKind::Reverb});
      enables[static_cast<std::size_t>(EffectKind::Distortion)] =
          (n >= 150 && n < 2600) || (n >= 2750 && n < 3100) || n >= 3700;
      runs.update_enable_edges(enables, c.order);
      single.update_enable_edges(enables, c.order);
      const std::size_t length = std::min(run_lengths[r % std::size(run_lengths)], in.size() - n);
      std::array<const FxSettings*, FxChain::k_max_block> refs{};
      for (std::size_t i = 0; i < length; ++i) refs[i] = &settings[n + i];
      std::array<StereoSample, FxChain::k_max_block> got{};
      runs.run_block(std::span(in).subspan(n, length), std::span(refs).first(length),
                     std::span(got).first(length));
      for (std::size_t i = 0; i < length; ++i, ++n) {
        const StereoSample want = single.run_slots(in[n], settings[n]);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i].left),
                  std::bit_cast<std::uint32_t>(want.left))
            << "sample " << n;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i].right),
                  std::bit_cast<std::uint32_t>(want.right))
            << "sample " << n;
      }
    }
  }
}

// The per-channel units (Filter, Distortion, the EQ's sections) against one unit per channel
// run on its own: the chain may run one unit for both channels while they are equal, but every
// channel must come out exactly as its own unit makes it, also once the channels part and after
// a reset.
TEST(FxChain, PerChannelUnitsGiveEachChannelItsOwnUnitsResult) {
  struct Case {
    EffectKind kind;
    std::size_t mono;  // samples with equal channels before they part, in each of two runs
  };
  const Case cases[] = {{EffectKind::Filter, 0},       {EffectKind::Filter, 700},
                        {EffectKind::Distortion, 0},   {EffectKind::Distortion, 1},
                        {EffectKind::Distortion, 700}, {EffectKind::Distortion, 2000},
                        {EffectKind::Eq, 0},           {EffectKind::Eq, 700}};
  const float rate = 44100.0f;
  FxSettings s = all_idle();
  s.fxfilter_mix = 0.8f;
  s.fxfilter_cutoff = 900.0f;
  s.fxfilter_res = 0.7f;
  s.fxfilter_mode = 2;
  s.dist_mix = 0.9f;
  s.dist_drive = 6.0f;
  s.dist_keep = 0.3f;
  s.dist_presence = 4.0f;
  s.eq_mix = 0.9f;
  s.eq_low_gain = -5.0f;
  s.eq_mid_gain = 8.0f;
  s.eq_mid_q = 3.0f;
  s.eq_high_cut = 5000.0f;
  const auto left_in = test::sine(220.0, rate, 3000, 0.6f);
  const auto right_in = test::noise(3000, 0.6f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << ", mono " << c.mono);
    FxChain chain(rate);
    std::array<DistortionUnit, 2> distortion{};
    std::array<StateVariableFilter, 2> filter{};
    std::array<EqUnit, 2> eq{EqUnit(rate), EqUnit(rate)};  // each fed its channel on both sides
    for (int run = 0; run < 2; ++run) {
      chain.reset_unit(c.kind);
      for (DistortionUnit& d : distortion) d.reset();
      for (StateVariableFilter& f : filter) f.reset();
      for (EqUnit& e : eq) e.reset();
      for (std::size_t n = 0; n < left_in.size(); ++n) {
        const std::array<float, 2> in{left_in[n], n < c.mono ? left_in[n] : right_in[n]};
        const StereoSample got = chain.process_unit(c.kind, {in[0], in[1]}, s);
        std::array<float, 2> want{};
        for (std::size_t ch = 0; ch < 2; ++ch) {
          if (c.kind == EffectKind::Distortion) {
            want[ch] = distortion[ch].process(in[ch], s, rate);
          } else if (c.kind == EffectKind::Eq) {
            want[ch] = eq[ch].process({in[ch], in[ch]}, s).left;
          } else {
            filter[ch].set_mode(s.fxfilter_mode);
            const float w = filter[ch].process(in[ch], s.fxfilter_cutoff, s.fxfilter_res, rate);
            want[ch] = in[ch] + (w - in[ch]) * s.fxfilter_mix;
          }
        }
        ASSERT_EQ(got.left, want[0]) << "run " << run << ", sample " << n;
        ASSERT_EQ(got.right, want[1]) << "run " << run << ", sample " << n;
      }
    }
  }
}

// First sample at which an impulse's reverb answer appears, with the pre-delay parameter.
std::size_t reverb_onset(float predelay) {
  FxParams params(all_idle(), k_default_fx_order);
  params.reverb.on.set_value(true);
  params.reverb.pre.set_value(predelay);
  FxChain chain(44100.0f);
  chain.update_from_params(params);
  FxSettings s = all_idle();
  s.reverb_mix = 1.0f;
  // let the slot's fade-in finish before the impulse
  for (int n = 0; n < 1000; ++n) chain.run_slots(0.0f, s);
  for (std::size_t n = 0; n < 20000; ++n) {
    const StereoSample y = chain.run_slots(n == 0 ? 1.0f : 0.0f, s);
    if (n > 0 && std::fabs(y.left) + std::fabs(y.right) > 1e-6f) return n;
  }
  return 0;
}

TEST(FxChain, ReverbPreDelayComesFromTheParameters) {
  const std::size_t direct = reverb_onset(0.0f);
  EXPECT_NEAR(static_cast<double>(reverb_onset(0.1f)) - static_cast<double>(direct), 4410.0, 1.0);
}

TEST(FxChain, LiveValuesCarryTheRotorAngles) {
  FxParams params(all_idle(), k_default_fx_order);
  params.rotary.on.set_value(true);
  FxChain chain(44100.0f);
  FxSettings s = all_idle();
  s.rotary_mix = 1.0f;
  chain.update_from_params(params);
  for (int n = 0; n < 44100; ++n) chain.run_slots(0.0f, s);
  chain.update_from_params(params);
  const float horn = (*params.live_values)[0].load();
  const float drum = (*params.live_values)[1].load();
  EXPECT_GT(horn, 0.0f);
  EXPECT_LT(horn, 1.0f);
  EXPECT_GT(drum, 0.0f);  // the drum turns backwards: its angle wraps below 1
  EXPECT_LT(drum, 1.0f);
}

}  // namespace
}  // namespace sigwork
