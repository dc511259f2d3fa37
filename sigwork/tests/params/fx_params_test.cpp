/*
 * Builds an effect parameter block from a preset's effect settings and checks what it starts at,
 * how the host shows it and what typed text sets. The fixture makes a new block for each test from
 * preset 0 and the default chain order, so a test that changes a parameter can't affect another.
 * Text checks go through the normalized value in both directions, as a host would, so rounding in
 * that conversion is tested as well. Most tests walk a table whose rows refer to the fixture's own
 * parameters, and a trace names the failing row.
 */
#include "sigwork/params/fx/fx_params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "sigwork/params/matrix/mod_matrix_params.hpp"
#include "sigwork/presets/preset.hpp"

namespace sigwork {
namespace {

class FxParamsTest : public testing::Test {
 protected:
  // Static, so the initializer of fx can call it. It returns a copy, which tests edit freely to
  // build other blocks.
  static FxSettings init_effects() { return Preset{0}.sound().effects; }

  // The host's text of a plain value.
  static std::string text(const plugkit::FloatParam& param, float plain, bool unit = false) {
    // The host works with normalized values, so the plain value is converted first. An end point
    // such as 20000 must survive that conversion exactly to be shown as "Off".
    return param.normalized_value_to_string(param.preview_normalized(plain), unit);
  }
  // The plain value a typed text sets, or NaN when the text is refused.
  static float typed(const plugkit::FloatParam& param, std::string_view text) {
    const std::optional<double> normalized = param.string_to_normalized_value(text);
    // NaN compares unequal to everything, so a refused text fails an equality or nearness check
    // without a separate branch.
    return normalized ? param.preview_plain(*normalized) : std::nanf("");
  }

  FxParams fx{init_effects(), k_default_fx_order};
};

// The parameter set holds both blocks by value and is built once.
static_assert(std::is_move_constructible_v<FxParams>);
static_assert(std::is_move_constructible_v<ModMatrixParams>);

TEST_F(FxParamsTest, EveryPresetsEffectsAreTheDefaultsReadBack) {
  // Indexes 0 to 50 are covered; a preset added after them needs this bound raised.
  for (int i = 0; i < 51; ++i) {
    SCOPED_TRACE(i);
    const FxSettings effects = Preset{static_cast<std::uint8_t>(i)}.sound().effects;
    // The comparison is exact, so a preset value that a parameter's range clamps or a conversion
    // rounds fails here.
    EXPECT_TRUE(FxParams(effects, k_default_fx_order).preset_section() == effects);
  }
}

TEST_F(FxParamsTest, InitDefaultsMatchTheInitSound) {
  const struct Case {
    const plugkit::FloatParam& param;
    const char* name;
    float default_value;
  } cases[] = {
      {fx.filter.cutoff, "Filter Cutoff", 2000.0f}, {fx.filter.res, "Filter Resonance", 0.2f},
      {fx.dist.drive, "Dist Drive", 1.0f},          {fx.dist.xover, "Dist Crossover", 150.0f},
      {fx.chorus.rate, "Chorus Rate", 0.6f},        {fx.chorus.delay, "Chorus Delay", 12.0f},
      {fx.chorus.phase, "Chorus Phase", 90.0f},     {fx.chorus.tone, "Chorus Tone", 20000.0f},
      {fx.flanger.fb, "Flanger Feedback", 0.5f},    {fx.flanger.phase, "Flanger Phase", 180.0f},
      {fx.delay.time, "Delay Time", 0.3f},          {fx.delay.fb, "Delay Feedback", 0.35f},
      {fx.reverb.width, "Reverb Width", 0.8f},      {fx.reverb.mix, "Reverb Mix", 0.1f},
      {fx.reverb.pre, "Reverb Pre-delay", 0.0f},    {fx.eq.lfreq, "EQ Low Freq", 120.0f},
      {fx.eq.hfreq, "EQ High Freq", 6000.0f},       {fx.eq.mq, "EQ Mid Q", 1.0f},
      {fx.rotary.dist, "Rotary Distance", 0.6f},    {fx.rotary.spread, "Rotary Spread", 120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.param.name(), c.name);
    EXPECT_EQ(c.param.default_value(), c.default_value);
    // Nothing has set the parameter yet, so its current value must still be the default.
    EXPECT_EQ(c.param.unmodulated_value(), c.default_value);
  }
  EXPECT_EQ(fx.chorus.voices.value(), 2);
  EXPECT_EQ(fx.rotary.speed.index(), 1);
  EXPECT_EQ(fx.rotary.speed.name(), "Rotary Speed");
  // Index 0 is shown as "Hz" but saved as "off". Name and id are separate strings, and the id is
  // the one that saved state depends on.
  for (const plugkit::EnumParam* sync : {&fx.chorus.sync, &fx.flanger.sync, &fx.delay.sync}) {
    EXPECT_EQ(sync->index(), 0);
    EXPECT_EQ(sync->variant_name(0), "Hz");
    EXPECT_EQ(sync->variant_id(0), "off");
  }
  // Only the reverb has a mix above 0 in Init.
  EXPECT_EQ(fx.enables(),
            (std::array<bool, 8>{false, false, false, false, false, true, false, false}));
  EXPECT_EQ(fx.live_values->at(0).load(), 0.0f);
  EXPECT_EQ(fx.live_values->at(1).load(), 0.0f);
}

TEST_F(FxParamsTest, AUnitIsOnByDefaultExactlyWhenItsMixIsAboveZero) {
  FxSettings all_on = init_effects();
  all_on.fxfilter_mix = all_on.dist_mix = all_on.chorus_mix = all_on.flanger_mix = 0.5f;
  all_on.delay_mix = all_on.reverb_mix = all_on.eq_mix = 0.5f;
  // The smallest normal positive float shows that there is no threshold: a mix barely above zero
  // already turns its unit on.
  all_on.rotary_mix = std::numeric_limits<float>::min();
  EXPECT_EQ(FxParams(all_on, k_default_fx_order).enables(),
            (std::array<bool, 8>{true, true, true, true, true, true, true, true}));

  FxSettings off = init_effects();
  off.reverb_mix = 0.0f;
  // NaN is not above zero, so the delay stays off. The reverb, which Init has on, was set to 0
  // just before, which leaves all eight units off.
  off.delay_mix = std::nanf("");
  EXPECT_EQ(FxParams(off, k_default_fx_order).enables(), (std::array<bool, 8>{}));
}

TEST_F(FxParamsTest, SlotsStoreTheDefaultOrderAsKindPlusOne) {
  // Each entry is a kind plus one: the third slot stores 7 for kind 6, and the last stores 6 for
  // kind 5.
  const int expected[] = {1, 2, 7, 3, 4, 5, 8, 6};
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fx.slots[i].kind.default_value(), expected[i]);
    EXPECT_EQ(fx.slots[i].kind.name(), "FX Slot " + std::to_string(i + 1));
    EXPECT_EQ(fx.pads[i].x.value(), 0);
    EXPECT_EQ(fx.pads[i].y.value(), 1);
  }
  // chain_order() has to undo the plus one, giving back the order passed to the constructor.
  EXPECT_EQ(fx.chain_order(), k_default_fx_order);
}

TEST_F(FxParamsTest, OrderAndPadParametersAreHiddenTheRestAutomatable) {
  for (std::size_t i = 0; i < 8; ++i) {
    // A braced list in a range-for needs one element type, so each pointer is cast to the shared
    // base class.
    for (const plugkit::Param* p : {static_cast<const plugkit::Param*>(&fx.slots[i].kind),
                                    static_cast<const plugkit::Param*>(&fx.pads[i].x),
                                    static_cast<const plugkit::Param*>(&fx.pads[i].y)}) {
      SCOPED_TRACE(p->name());
      EXPECT_TRUE(p->is_hidden());
      EXPECT_FALSE(p->is_automatable());
    }
  }
  // Pad names carry no number, unlike the slot names, which count from 1.
  EXPECT_EQ(fx.pads[3].x.name(), "FX Pad X");
  EXPECT_EQ(fx.pads[3].y.name(), "FX Pad Y");
  for (std::uint8_t kind = 0; kind < 8; ++kind) {
    for (const FxKnob& knob : fx.knobs_for(kind)) {
      SCOPED_TRACE(knob.param->name());
      EXPECT_FALSE(knob.param->is_hidden());
      EXPECT_TRUE(knob.param->is_automatable());
    }
  }
  for (const plugkit::Param* p : {static_cast<const plugkit::Param*>(&fx.filter.on),
                                  static_cast<const plugkit::Param*>(&fx.delay.type),
                                  static_cast<const plugkit::Param*>(&fx.chorus.sync),
                                  static_cast<const plugkit::Param*>(&fx.chorus.voices),
                                  static_cast<const plugkit::Param*>(&fx.rotary.brake)}) {
    SCOPED_TRACE(p->name());
    EXPECT_TRUE(p->is_automatable());
  }
}

TEST_F(FxParamsTest, ValueTextsReadAsTheHostShowsThem) {
  // Tone, low cut and high cut read "Off" exactly at one end of their range; 19999 is already
  // "20.0 kHz". delay.hcut has no such point and shows a number at 20000. Frequencies carry their
  // unit even when none is asked for, and they round before choosing it: 999.4 gives "999 Hz"
  // while 999.6 becomes 1000 and gives "1.0 kHz". The pre-delay is held in seconds and shown in
  // whole milliseconds, so 0.0126 reads 13. A value that rounds to zero loses its minus sign.
  const struct Case {
    const plugkit::FloatParam& param;
    float plain;
    bool unit;
    const char* text;
  } cases[] = {
      {fx.chorus.tone, 20000.0f, false, "Off"},
      {fx.chorus.tone, 19999.0f, false, "20.0 kHz"},
      {fx.chorus.tone, 1000.0f, false, "1.0 kHz"},
      {fx.eq.lcut, 20.0f, false, "Off"},
      {fx.eq.lcut, 21.0f, false, "21 Hz"},
      {fx.eq.hcut, 20000.0f, false, "Off"},
      {fx.eq.hcut, 12000.0f, false, "12.0 kHz"},
      {fx.filter.cutoff, 999.4f, false, "999 Hz"},
      {fx.filter.cutoff, 999.6f, false, "1.0 kHz"},
      {fx.filter.cutoff, 20.0f, true, "20 Hz"},
      {fx.delay.hcut, 20000.0f, false, "20.0 kHz"},
      {fx.reverb.pre, 0.0126f, false, "13"},
      {fx.reverb.pre, 0.0126f, true, "13 ms"},
      {fx.reverb.pre, 0.25f, true, "250 ms"},
      {fx.dist.bias, -0.001f, false, "0.00"},
      {fx.dist.bias, -0.5f, false, "-0.50"},
      {fx.dist.pres, 6.0f, true, "6.00 dB"},
      {fx.delay.time, 0.3f, true, "0.300 s"},
      {fx.chorus.rate, 0.6f, true, "0.60 Hz"},
      {fx.chorus.depth, 4.0f, true, "4.00 ms"},
      {fx.rotary.spread, 120.0f, true, "120.00\u00b0"},
      {fx.rotary.dist, 0.6f, true, "0.60 m"},
      {fx.eq.mgain, -18.0f, true, "-18.00 dB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.param.name() << " " << c.plain);
    EXPECT_EQ(text(c.param, c.plain, c.unit), c.text);
  }
}

TEST_F(FxParamsTest, TypedTextsSetTheirValues) {
  // "Off" is read in any case and with spaces around it. A bare number takes the unit that is
  // shown, so "40" for the pre-delay means 40 ms and sets 0.04. Frequencies also accept kHz and
  // note names: A4 is 440 Hz.
  const struct Case {
    const plugkit::FloatParam& param;
    const char* text;
    float plain;
  } cases[] = {
      {fx.chorus.tone, "OFF", 20000.0f}, {fx.chorus.tone, " off ", 20000.0f},
      {fx.eq.lcut, "Off", 20.0f},        {fx.eq.hcut, "off", 20000.0f},
      {fx.reverb.pre, "40ms", 0.04f},    {fx.reverb.pre, "40 ms", 0.04f},
      {fx.reverb.pre, "40", 0.04f},      {fx.filter.cutoff, "1.5 kHz", 1500.0f},
      {fx.filter.cutoff, "440", 440.0f}, {fx.filter.cutoff, "A4", 440.0f},
      {fx.dist.bias, "-0.25", -0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.param.name() << " '" << c.text << "'");
    // The margin is relative plus a small absolute part: about 0.2 at 20000 and about 0.0000014 at
    // 0.04.
    EXPECT_NEAR(typed(c.param, c.text), c.plain, std::fabs(c.plain) * 1e-5f + 1e-6f);
  }
  EXPECT_TRUE(std::isnan(typed(fx.reverb.pre, "soon")));
  // The filter cutoff has no off point, so the word that the EQ cuts accept is refused here.
  EXPECT_TRUE(std::isnan(typed(fx.filter.cutoff, "off")));
}

TEST_F(FxParamsTest, TypedNumbersAtAnOffPointAreTheOffPoint) {
  const struct Case {
    const plugkit::FloatParam& param;
    const char* typed;
    float plain;
    const char* shown;
  } cases[] = {
      {fx.eq.lcut, "20", 20.0f, "Off"},
      {fx.eq.lcut, "20 Hz", 20.0f, "Off"},
      {fx.eq.lcut, "21", 21.0f, "21 Hz"},
      {fx.chorus.tone, "20000", 20000.0f, "Off"},
      {fx.chorus.tone, "20.0 kHz", 20000.0f, "Off"},
      {fx.chorus.tone, "19999", 19999.0f, "20.0 kHz"},
      {fx.eq.hcut, "20 kHz", 20000.0f, "Off"},
      {fx.eq.hcut, "19990", 19990.0f, "20.0 kHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.param.name() << " '" << c.typed << "'");
    // Equality is exact here, unlike in the test above: "Off" appears just at the end point
    // itself, so a result a hair below 20000 would read "20.0 kHz" instead.
    EXPECT_EQ(typed(c.param, c.typed), c.plain);
    EXPECT_EQ(text(c.param, typed(c.param, c.typed)), c.shown);
  }
}

TEST_F(FxParamsTest, EnumerationParametersShowNamesAndStoreIds) {
  // A variant has an index, a name for display and an id for saved state. Here index 1 is
  // "Ping-Pong" on screen and "pingpong" in storage.
  const plugkit::EnumParam& type = fx.delay.type;
  EXPECT_EQ(type.variant_count(), 4);
  EXPECT_EQ(type.normalized_value_to_string(type.preview_normalized(1), false), "Ping-Pong");
  EXPECT_EQ(type.variant_id(1), "pingpong");
  EXPECT_EQ(type.variant_name(3), "BBD");
  EXPECT_EQ(type.index_of_id("bbd"), 3);
  // Saved state restores by the exact id only.
  EXPECT_EQ(type.index_of_id("PingPong"), std::nullopt);
  EXPECT_EQ(type.index_of_id("Ping-Pong"), std::nullopt);
  EXPECT_EQ(fx.chorus.shape.variant_id(1), "tri");
  EXPECT_EQ(fx.filter.mode.variant_id(0), "lp");
  EXPECT_EQ(fx.reverb.type.variant_name(2), "Plate");
  EXPECT_EQ(fx.rotary.speed.variant_name(0), "Stop");
  EXPECT_EQ(fx.dist.shape.variant_id(2), "fold");
  // Indexes 0 to 12 exist. The tempo test below selects by these numbers, so inserting a division
  // would shift its rows.
  EXPECT_EQ(fx.delay.sync.variant_count(), 13);
  EXPECT_EQ(fx.delay.sync.variant_name(7), "1/8D");
}

TEST_F(FxParamsTest, SkewedRangesPutTheirMidpointWhereTheFactorSays) {
  // For the cutoff, 0.5^(1/k) is 0.0625, so k is 0.25 and half travel gives 20 + 1248.75 = 1268.75
  // Hz. A factor of 0.5 gives the 0.25 of drive and delay time; drive then stands at 5.75. Flanger
  // feedback crosses zero halfway, so its range is signed.
  const struct Case {
    const plugkit::FloatParam& param;
    float at_half;
  } cases[] = {
      // min + 0.5^(1/k) × (max - min)
      {fx.filter.cutoff, 20.0f + 0.0625f * 19980.0f},
      {fx.dist.drive, 1.0f + 0.25f * 19.0f},
      {fx.delay.time, 0.02f + 0.25f * 1.98f},
      {fx.chorus.rate, 0.05f + std::pow(0.5f, 2.0f * std::sqrt(2.0f)) * 9.95f},
      {fx.eq.mq, 0.3f + std::pow(0.5f, 2.0f * std::sqrt(2.0f)) * 7.7f},
      {fx.filter.res, 0.5f},
      {fx.flanger.fb, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param.name());
    // The absolute part of the margin is needed for flanger feedback, where the expected 0 makes
    // the relative part vanish.
    EXPECT_NEAR(c.param.preview_plain(0.5f), c.at_half, std::fabs(c.at_half) * 1e-4f + 1e-6f);
  }
}

TEST_F(FxParamsTest, SyncedDelayTimeFollowsTheTempo) {
  // The time is the note length in quarter notes times 60 / bpm, held between 0.02 and 2 seconds.
  // At 120 bpm a dotted eighth is 0.75 × 0.5 = 0.375. A tempo below 1 counts as 1, so 0 bpm gives
  // 7.5 s for 1/32, clamped to 2; a NaN tempo ends at the same limit. Index 0 means no sync and
  // gives no time.
  const struct Case {
    int sync;
    float bpm;
    std::optional<float> seconds;
  } cases[] = {
      {5, 120.0f, 0.5f},            // 1/4
      {1, 120.0f, 2.0f},            // 4/1: 8 s clamped
      {12, 120.0f, 0.0625f},        // 1/32
      {7, 120.0f, 0.375f},          // 1/8D
      {6, 120.0f, 40.0f / 120.0f},  // 1/4T
      {12, 0.0f, 2.0f},             // 7.5 / 1 clamped
      {12, 1000.0f, 0.02f},         // 0.0075 clamped up
      {12, std::nanf(""), 2.0f},
      {0, 120.0f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sync << " at " << c.bpm);
    fx.delay.sync.set_index(c.sync);
    const std::optional<float> seconds = fx.delay.synced_time(c.bpm);
    // This must be an ASSERT: it ends the test on a mismatch, so the expected value below is not
    // dereferenced while empty.
    ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
    if (seconds) {
      EXPECT_FLOAT_EQ(*seconds, *c.seconds);
    }
  }
}

}  // namespace
}  // namespace sigwork
