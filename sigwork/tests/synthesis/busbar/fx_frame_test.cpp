/*
 * Drives the per-sample effects frame: controller values become modulation sources, the matrix
 * turns sources into per-destination offsets, and the offsets are applied to the effect parameters
 * to give one settings record. The fixture holds what must survive from sample to sample, namely
 * the pedal smoother, the source and offset arrays and the gliding parameters, so consecutive runs
 * continue from each other. Sources have to be updated before the settings are computed, because
 * the routes read them. Tests set parameters or routes, run enough samples for the glides to end,
 * then compare offsets or settings, often exactly.
 */
#include "sigwork/synthesis/busbar/fx_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "sigwork/presets/preset.hpp"

namespace sigwork {
namespace {

// The effects and modulation blocks at their defaults, with the sources and offsets the
// render keeps.
struct FxFrame : ::testing::Test {
  FxParams fx{Preset{0}.sound().effects, k_default_fx_order};
  ModMatrixParams mod;
  PairSmoother pedal = pair_smoother(44100.0f);
  ModSourceArray sources{};
  ModOffsetArray offsets{};
  ModControllers controllers;

  // Gives every test a matrix with no active route, since a default one drives the rotary speed
  // from the pedal latch. Speed starts at Slow so that a swap to Fast can be told apart.
  void SetUp() override {
    fx.rotary.speed.set_index(static_cast<int>(RotarySpeed::Slow));
    for (ModSlotParams& slot : mod.slots) {
      slot.amt.prepare(44100.0f);
      slot.dst.set_index(0);
    }
  }
  // Overwrites the slot's via and flip too, so an earlier case cannot leak through the default
  // arguments. Bypass is left as it was, and the amount glides to its new value, so samples must
  // run before the offset is exact.
  void route(std::size_t slot, ModSource source, ModDestination destination, float amount,
             int via = 0, bool flip = false) {
    ModSlotParams& s = mod.slots[slot];
    s.src.set_index(static_cast<int>(source));
    s.dst.set_index(static_cast<int>(destination));
    s.amt.set_value(amount);
    s.via.set_index(via);
    s.flip.set_value(flip);
  }
  // Returns the settings of the last sample only; with zero samples it would return a default
  // record and leave the offsets alone.
  FxSettings run(std::size_t samples, float tempo = 120.0f) {
    FxSettings s;
    for (std::size_t i = 0; i < samples; ++i) {
      update_mod_sources(pedal, controllers, sources);
      s = modulated_fx_settings(fx, mod, sources, tempo, offsets);
    }
    return s;
  }
};

TEST_F(FxFrame, RouteOffsetReachesItsDestination) {
  controllers.mod_wheel = 0.8f;
  route(1, ModSource::ModWheel, ModDestination::FxFilterCutoff, 0.5f);
  const FxSettings s = run(2000);  // past the amount's 20 ms glide
  // Source times amount: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(offsets[to_byte(ModDestination::FxFilterCutoff)], 0.4f);
  for (std::size_t d = 0; d < offsets.size(); ++d) {
    if (d != to_byte(ModDestination::FxFilterCutoff)) {
      EXPECT_EQ(offsets[d], 0.0f) << d;
    }
  }
  // The expected value goes through the same mapping as the render, so exact equality holds; the
  // next check rules out that the mapping ignored the offset.
  EXPECT_EQ(s.fxfilter_cutoff, fx.modulated_value(0, fx.filter.cutoff.value(), 0.4f));
  EXPECT_NE(s.fxfilter_cutoff, fx.filter.cutoff.value());
}

TEST_F(FxFrame, SkippedRoutesContributeNothing) {
  controllers.mod_wheel = 1.0f;
  struct Case {
    const char* what;
    float amount;
    ModDestination destination;
    bool bypass;
  };
  const Case cases[] = {{"amount 0", 0.0f, ModDestination::FxDelayMix, false},
                        {"off", 0.7f, ModDestination::None, false},
                        {"bypassed", 0.7f, ModDestination::FxDelayMix, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    route(1, ModSource::ModWheel, c.destination, c.amount);
    // Set in every case, because route() does not clear a bypass left by an earlier one.
    mod.slots[1].byp.set_value(c.bypass);
    const FxSettings s = run(2000);
    // Also shows that the offsets are rebuilt on each sample and not accumulated.
    for (const float o : offsets) EXPECT_EQ(o, 0.0f);
    EXPECT_EQ(s.delay_mix, fx.delay.mix.value());
  }
}

TEST_F(FxFrame, ViaNamesTheSourceBeforeIt) {
  // Via 1..13 scales by source via - 1; Mod wheel 0.5, Pedal latch smoothed to 1, others 0.
  controllers.mod_wheel = 0.5f;
  controllers.pedal_latch = true;
  struct Case {
    int via;
    float expected;
  };
  const Case cases[] = {
      {0, 0.5f},                                           // none
      {1, 0.0f},                                           // Env 1
      {static_cast<int>(ModSource::ModWheel) + 1, 0.25f},  // Mod wheel
      {static_cast<int>(ModSource::Pedal) + 1, 0.0f},      // Pedal (up)
      {13, 0.5f},                                          // Pedal latch, the last source
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.via);
    route(0, ModSource::ModWheel, ModDestination::FxEqMidGain, 1.0f, c.via);
    // 4000 samples are about 18 of the latch's 5 ms time constants, which leaves an error near
    // 1e-8, well inside the tolerance.
    run(4000);
    EXPECT_NEAR(offsets[to_byte(ModDestination::FxEqMidGain)], c.expected, 1e-6f);
  }
}

// All four sources read 0 here, so the offset comes from the flip alone: at amount 1 it is -1 for
// Env 1 and Breath but 0.5 for Lfo 1 and Random. A zero source is therefore no reason to skip a
// flipped route.
TEST_F(FxFrame, FlipTurnsSilentSourcesIntoOffsets) {
  struct Case {
    ModSource source;
    float expected;
  };
  const Case cases[] = {{ModSource::Env1, -1.0f},
                        {ModSource::Lfo1, 0.5f},
                        {ModSource::Random, 0.5f},
                        {ModSource::Breath, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.source));
    route(0, c.source, ModDestination::FxReverbMix, 1.0f, 0, true);
    run(2000);
    EXPECT_FLOAT_EQ(offsets[to_byte(ModDestination::FxReverbMix)], c.expected);
  }
}

// A slot fires when its own source times amount reaches 0.5. An odd count of firing slots swaps
// Slow and Fast, as the one and two slot cases show, while Stop has no partner and stays.
TEST_F(FxFrame, RotarySwitchesSwapWithOneFiringSlotAndCancelWithTwo) {
  controllers.mod_wheel = 1.0f;
  struct Case {
    RotarySpeed parameter;
    float amount1, amount2;
    RotarySpeed expected;
  };
  const Case cases[] = {
      {RotarySpeed::Slow, 0.6f, 0.0f, RotarySpeed::Fast},
      {RotarySpeed::Fast, 0.6f, 0.0f, RotarySpeed::Slow},
      {RotarySpeed::Stop, 0.6f, 0.0f, RotarySpeed::Stop},
      {RotarySpeed::Slow, 0.6f, 0.9f, RotarySpeed::Slow},  // two cancel
      {RotarySpeed::Slow, 0.4f, 0.0f, RotarySpeed::Slow},  // below 0.5
      {RotarySpeed::Slow, 0.4f, 0.4f, RotarySpeed::Slow},  // their sum does not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount1 + c.amount2);
    fx.rotary.speed.set_index(static_cast<int>(c.parameter));
    route(0, ModSource::ModWheel, ModDestination::FxRotarySpeed, c.amount1);
    route(1, ModSource::ModWheel, ModDestination::FxRotarySpeed, c.amount2);
    EXPECT_EQ(run(2000).rotary_speed, to_byte(c.expected));
    // The swap exists only in the returned settings; the parameter keeps the user's choice.
    EXPECT_EQ(fx.rotary.speed.index(), static_cast<int>(c.parameter));
  }
  fx.rotary.brake.set_value(false);
  // The product is exactly 0.5, so this pins the threshold as inclusive. Slot 1 is detached first
  // in effect, since its route would otherwise still point at the speed.
  route(0, ModSource::ModWheel, ModDestination::FxRotaryBrake, 0.5f);
  route(1, ModSource::ModWheel, ModDestination::None, 0.0f);
  EXPECT_TRUE(run(2000).rotary_brake);
}

TEST_F(FxFrame, DefaultRouteSwitchesTheRotaryFromThePedalLatch) {
  // A fresh matrix, because the fixture's own has its routes cleared.
  ModMatrixParams defaults;
  for (ModSlotParams& slot : defaults.slots) slot.amt.prepare(44100.0f);
  auto speed = [&] {
    update_mod_sources(pedal, controllers, sources);
    return modulated_fx_settings(fx, defaults, sources, 120.0f, offsets).rotary_speed;
  };
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(speed(), to_byte(RotarySpeed::Slow));
  controllers.pedal_latch = true;
  // Starts at 1 so that n is the number of the first sample that is no longer Slow. 220.5 samples
  // * 0.693 = 152.8, hence 153.
  int n = 1;
  while (speed() == to_byte(RotarySpeed::Slow)) ++n;
  // The smoothed latch crosses 0.5 after ln 2 time constants of 5 ms.
  EXPECT_NEAR(n, 153, 2);
  EXPECT_EQ(speed(), to_byte(RotarySpeed::Fast));
  // The matrix sees the smoothed latch and not the raw switch.
  EXPECT_EQ(sources[to_byte(ModSource::PedalLatch)], pedal.second);
}

TEST_F(FxFrame, SyncedRatesAndTimeFollowTheTempo) {
  fx.chorus.sync.set_index(static_cast<int>(SyncDivision::Quarter));
  fx.flanger.sync.set_index(static_cast<int>(SyncDivision::Bars4));
  fx.delay.sync.set_index(static_cast<int>(SyncDivision::Eighth));
  struct Case {
    float tempo;
    float chorus_hz, flanger_hz, delay_s;
  };
  // At 120 BPM a beat lasts 0.5 s: a quarter gives 2 Hz, four bars are 16 beats or 8 s, giving
  // 0.125 Hz, and an eighth is 0.25 s.
  const Case cases[] = {{120.0f, 2.0f, 0.125f, 0.25f}, {90.0f, 1.5f, 0.09375f, 1.0f / 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tempo);
    // One sample is enough, as synced values follow the tempo without a glide.
    const FxSettings s = run(1, c.tempo);
    EXPECT_FLOAT_EQ(s.chorus_rate, c.chorus_hz);
    EXPECT_FLOAT_EQ(s.flanger_rate, c.flanger_hz);
    EXPECT_FLOAT_EQ(s.delay_time, c.delay_s);
  }
  // Index 0 turns sync off and the free rate applies again.
  fx.chorus.sync.set_index(0);
  EXPECT_EQ(run(1).chorus_rate, fx.chorus.rate.value());
}

// Guards any shortcut that reuses settled values: a change must show on the very next sample,
// whether it comes from the value, the modulation offset or a snap.
TEST_F(FxFrame, ChangesAfterSettledSamplesStillTakeEffect) {
  struct Case {
    const char* label;
    plugkit::FloatParam& param;
    float FxSettings::*field;
    void (*change)(plugkit::FloatParam&);
    bool snaps;
  };
  const Case cases[] = {
      {"value", fx.delay.mix, &FxSettings::delay_mix,
       [](plugkit::FloatParam& p) { p.set_value(0.7f); }, false},
      {"modulation offset", fx.eq.mgain, &FxSettings::eq_mid_gain,
       [](plugkit::FloatParam& p) { p.set_modulation_offset(0.1f); }, false},
      {"snapped value", fx.filter.cutoff, &FxSettings::fxfilter_cutoff,
       [](plugkit::FloatParam& p) {
         p.set_value(p.value() * 0.5f);
         p.request_smoother_snap();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const float before = run(100).*c.field;
    c.change(c.param);
    const float first = run(1).*c.field;
    if (c.snaps) {
      EXPECT_EQ(first, c.param.value());
    } else {
      EXPECT_NE(first, before);
      // One smoothing step must move towards the target. For the offset case this relies on
      // value() including the modulation offset.
      EXPECT_LT(std::fabs(first - c.param.value()), std::fabs(before - c.param.value()));
    }
    EXPECT_EQ(run(20000).*c.field, c.param.value());
  }
}

TEST_F(FxFrame, AMovedSetStillSeesChanges) {
  // From here fx is moved from, so the lambda reads the new object instead of calling run().
  // Anything in the set that still referred to its old members would miss the change below.
  FxParams moved(std::move(fx));
  const auto mix = [&] {
    update_mod_sources(pedal, controllers, sources);
    return modulated_fx_settings(moved, mod, sources, 120.0f, offsets).reverb_mix;
  };
  for (int i = 0; i < 100; ++i) mix();
  moved.reverb.mix.set_value(0.9f);
  moved.reverb.mix.request_smoother_snap();
  EXPECT_EQ(mix(), 0.9f);
}

TEST_F(FxFrame, OnlyModWheelAndPedalsCarryValues) {
  controllers = {0.3f, true, true};
  run(4000);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const float expected = i == to_byte(ModSource::ModWheel) ? 0.3f
                           : i == to_byte(ModSource::Pedal) || i == to_byte(ModSource::PedalLatch)
                               ? 1.0f
                               : 0.0f;
    // Exact equality needs both pedals to have landed on 1, which is why 4000 samples run first.
    EXPECT_EQ(sources[i], expected) << i;
  }
}

}  // namespace
}  // namespace sigwork
