/*
 * Checks what FxParams offers beyond the parameters themselves: knob lists, modulation slots, pad
 * axes, the chain order, and the lists of writes that set parameters. The functions that produce
 * writes return them as parameter and normalised value pairs, and the tests apply these before
 * reading the parameters again. The slot numbers of the knob lists also index mod_param and
 * modulated_value, with 255 for a knob that has none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/params/matrix/mod_enums.hpp"
#include "sigwork/params/matrix/mod_target.hpp"
#include "sigwork/presets/preset.hpp"

namespace sigwork {
namespace {

// googletest builds a new fixture for each test, so values set in one test do not reach the next.
class FxParamServices : public testing::Test {
 protected:
  // Plays the part of whoever carries out the writes. The values are normalised, so they must go
  // through set_normalized_value and not set_value.
  static void apply(const std::vector<ParamWrite>& writes) {
    for (const ParamWrite& w : writes) w.parameter->set_normalized_value(w.value);
  }
  // Takes plain slot values, where 0 selects no kind and k + 1 selects kind k.
  void set_slots(const std::array<int, 8>& values) {
    for (std::size_t i = 0; i < 8; ++i) fx.slots[i].kind.set_value(values[i]);
  }

  // Starts from the effects of preset 0 and the default order; the preset section test relies on
  // this when it builds its expected settings from the same preset.
  FxParams fx{Preset{0}.sound().effects, k_default_fx_order};
};

using K = EffectKind;

// Labels, parameter names and slots are parallel lists in panel order. Slot numbers need not rise
// along the panel: the EQ's first knob has slot 20 and its fourth has slot 19. Pad axes are
// indices into these lists, so moving a knob also changes what a stored pad value selects.
TEST_F(FxParamServices, KnobListsShowTheirParametersInPanelOrder) {
  const struct Case {
    K kind;
    std::vector<std::string> labels;
    std::vector<std::string> names;
    std::vector<int> slots;
  } cases[] = {
      {K::Filter,
       {"Cutoff", "Resonance", "Mix"},
       {"Filter Cutoff", "Filter Resonance", "Filter Mix"},
       {0, 1, 2}},
      {K::Distortion,
       {"Drive", "Tone", "Mix", "Bias", "Low cut", "Presence", "Crossover", "Low keep"},
       {"Dist Drive", "Dist Tone", "Dist Mix", "Dist Bias", "Dist Low Cut", "Dist Presence",
        "Dist Crossover", "Dist Keep"},
       {3, 4, 5, 255, 255, 255, 255, 255}},
      {K::Chorus,
       {"Rate", "Depth", "Time", "Mix", "Spread", "Phase", "Tone", "Drift"},
       {"Chorus Rate", "Chorus Depth", "Chorus Delay", "Chorus Mix", "Chorus Spread",
        "Chorus Phase", "Chorus Tone", "Chorus Drift"},
       {6, 7, 255, 8, 255, 255, 255, 255}},
      {K::Flanger,
       {"Time", "Feedback", "Rate", "Depth", "Mix", "Phase", "Damp"},
       {"Flanger Delay", "Flanger Feedback", "Flanger Rate", "Flanger Depth", "Flanger Mix",
        "Flanger Phase", "Flanger Damp"},
       {255, 11, 9, 10, 12, 255, 255}},
      {K::Delay,
       {"Time", "Feedback", "Low cut", "High cut", "Mix"},
       {"Delay Time", "Delay Feedback", "Delay Low Cut", "Delay High Cut", "Delay Mix"},
       {13, 14, 255, 255, 15}},
      {K::Reverb,
       {"Size", "Damping", "Width", "Pre-delay", "Mix"},
       {"Reverb Size", "Reverb Damp", "Reverb Width", "Reverb Pre-delay", "Reverb Mix"},
       {16, 17, 255, 255, 18}},
      {K::Eq,
       {"Mid freq", "Mid gain", "Low", "Low gain", "Q", "High", "High gain", "Low cut", "High cut",
        "Mix"},
       {"EQ Mid Freq", "EQ Mid Gain", "EQ Low Freq", "EQ Low Gain", "EQ Mid Q", "EQ High Freq",
        "EQ High Gain", "EQ Low Cut", "EQ High Cut", "EQ Mix"},
       {20, 21, 255, 19, 255, 255, 22, 255, 255, 255}},
      {K::Rotary,
       {"Spread", "Distance", "Balance", "Mix"},
       {"Rotary Spread", "Rotary Distance", "Rotary Balance", "Rotary Mix"},
       {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(display_name(c.kind));
    const std::vector<FxKnob> knobs = fx.knobs_for(to_byte(c.kind));
    // Fatal, because the loop indexes the expected lists by the number of knobs returned.
    ASSERT_EQ(knobs.size(), c.labels.size());
    for (std::size_t i = 0; i < knobs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(knobs[i].label, c.labels[i]);
      ASSERT_NE(knobs[i].param, nullptr);
      EXPECT_EQ(knobs[i].param->name(), c.names[i]);
      EXPECT_EQ(knobs[i].mod_slot, c.slots[i]);
    }
  }
  // Any other kind gives the Filter's list.
  EXPECT_EQ(fx.knobs_for(8).size(), 3u);
  // The pointer comparison shows that the fallback list refers to this object's own parameter, not
  // to a copy.
  EXPECT_EQ(fx.knobs_for(255)[0].param, &fx.filter.cutoff);
}

// A knob's modulation slot, its destination's editor text and the parameter
// behind the slot all name the same effect parameter.
TEST_F(FxParamServices, ModulationSlotsNameTheirDestinations) {
  // Collects the slots found on knobs across all kinds, so a slot used twice would leave the set
  // too small.
  std::set<int> knob_slots;
  for (std::uint8_t kind = 0; kind < 8; ++kind) {
    for (const FxKnob& knob : fx.knobs_for(kind)) {
      if (knob.mod_slot == 255) continue;
      SCOPED_TRACE(knob.param->name());
      EXPECT_EQ(fx.mod_param(knob.mod_slot), knob.param);
      knob_slots.insert(knob.mod_slot);
    }
  }
  // Together with the lookup below, which finds a parameter for slots 0 to 22, this shows that
  // every one of those slots belongs to exactly one knob.
  EXPECT_EQ(knob_slots.size(), 23u);
  for (std::uint8_t slot = 0; slot < 23; ++slot) {
    SCOPED_TRACE(int{slot});
    const auto destination = static_cast<ModDestination>(mod_target_from_slot(slot));
    ASSERT_NE(fx.mod_param(slot), nullptr);
    // Parameter names and editor texts are kept in different places, so renaming one without the
    // other fails here.
    EXPECT_EQ(fx.mod_param(slot)->name(), display_name(destination));
  }
  EXPECT_EQ(fx.mod_param(23), nullptr);
  EXPECT_EQ(fx.mod_param(255), nullptr);
}

// The results follow from limiting each axis to the last knob and then, if both are equal, moving
// y to the next knob with wrap-around. For Reverb with five knobs, 15 and 15 become 4 and 4, and y
// wraps to 0. For Distortion, 4 and 4 become 4 and 5. Without that step the pad would drive one
// parameter from both axes.
TEST_F(FxParamServices, PadAxesAreTwoDistinctKnobs) {
  const struct Case {
    const char* what;
    K kind;
    int x;
    int y;
    std::size_t ix;
    std::size_t iy;
  } cases[] = {
      {"both 0", K::Filter, 0, 0, 0, 1},
      {"defaults", K::Eq, 0, 1, 0, 1},
      {"both last", K::Filter, 2, 2, 2, 0},
      {"x past the list", K::Filter, 15, 0, 2, 0},
      {"both past the list", K::Reverb, 15, 15, 4, 0},
      {"inside a long list", K::Eq, 9, 3, 9, 3},
      {"equal in the middle", K::Distortion, 4, 4, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FxPadParams& pad = fx.pads[to_byte(c.kind)];
    pad.x.set_value(c.x);
    pad.y.set_value(c.y);
    EXPECT_EQ(fx.pad_axes(to_byte(c.kind)), std::make_pair(c.ix, c.iy));
  }
}

// Runs the slot rules through real parameters, which accept values up to 15 although only 1 to 8
// select a kind.
TEST_F(FxParamServices, ChainOrderNormalisesTheSlotValues) {
  set_slots({3, 3, 0, 9, 1, 1, 1, 1});
  EXPECT_EQ(fx.chain_order(), (FxOrder{K::Chorus, K::Filter, K::Distortion, K::Flanger, K::Delay,
                                       K::Reverb, K::Eq, K::Rotary}));
  set_slots({0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(fx.chain_order(), (FxOrder{K::Filter, K::Distortion, K::Chorus, K::Flanger, K::Delay,
                                       K::Reverb, K::Eq, K::Rotary}));
  // 8, 2, 7 and 5 give Rotary, Distortion, Eq and Delay. The 15, the second 8, the 12 and the 0
  // are skipped, and Filter, Chorus, Flanger and Reverb fill the end.
  set_slots({15, 8, 8, 2, 12, 7, 0, 5});
  EXPECT_EQ(fx.chain_order(), (FxOrder{K::Rotary, K::Distortion, K::Eq, K::Delay, K::Filter,
                                       K::Chorus, K::Flanger, K::Reverb}));
}

// order_writes takes kind bytes, and chain_order must return the same sequence once the writes are
// applied.
TEST_F(FxParamServices, OrderWritesStoreAnOrderThatChainOrderReadsBack) {
  const std::vector<std::uint8_t> order = {7, 6, 5, 4, 3, 2, 1, 0};
  const std::vector<ParamWrite> writes = fx.order_writes(order);
  ASSERT_EQ(writes.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(writes[i].parameter, plugkit::ParamRef(fx.slots[i].kind));
    // The slot parameter spans 0 to 15 and stores kind + 1, so kind 7 is written as 8 / 15.
    // Leaving out the + 1 would turn kind 0 into an unused slot.
    EXPECT_FLOAT_EQ(writes[i].value, static_cast<float>(order[i] + 1) / 15.0f);
  }
  apply(writes);
  EXPECT_EQ(fx.chain_order(), (FxOrder{K::Rotary, K::Eq, K::Reverb, K::Delay, K::Flanger, K::Chorus,
                                       K::Distortion, K::Filter}));

  // A shorter list leaves the remaining slots at 0, which the order then fills.
  const std::vector<std::uint8_t> five = {4, 0, 1, 2, 3};
  const std::vector<ParamWrite> short_writes = fx.order_writes(five);
  ASSERT_EQ(short_writes.size(), 8u);
  // Eight writes are still needed for five kinds: without the trailing zeros, the old values of
  // slots 5 to 7 would stay and shape the order.
  for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(short_writes[i].value, 0.0f);
  apply(short_writes);
  EXPECT_EQ(fx.slots[5].kind.value(), 0);
  EXPECT_EQ(fx.slots[7].kind.value(), 0);
  EXPECT_EQ(fx.chain_order(), (FxOrder{K::Delay, K::Filter, K::Distortion, K::Chorus, K::Flanger,
                                       K::Reverb, K::Eq, K::Rotary}));
}

// The offset is added in normalised units and the sum is limited to 0..1 before it is mapped back.
// For the bipolar feedback, 0 sits at 0.5, so an offset of -0.25 gives 0.25, which maps to -0.475.
// A base of 7 on a mix becomes 1 first, hence 0.5 after an offset of -0.5. Where a slot has no
// parameter there is no range to use, and the base comes back unchanged.
TEST_F(FxParamServices, ModulatedValuesStayInTheRange) {
  const struct Case {
    const char* what;
    std::uint8_t slot;
    float base;
    float offset;
    float expected;
  } cases[] = {
      {"offset 0 keeps the base", 0, 2000.0f, 0.0f, 2000.0f},
      {"past the top gives the maximum", 0, 2000.0f, 5.0f, 20000.0f},
      {"past the bottom gives the minimum", 0, 2000.0f, -5.0f, 20.0f},
      // Filter Cutoff at normalised 0.5 is 20 + 0.0625 × 19980.
      {"a skewed range moves in normalised units", 0, 20.0f, 0.5f, 1268.75f},
      {"linear mix", 2, 0.25f, 0.5f, 0.75f},
      {"bipolar feedback", 11, 0.0f, -0.25f, -0.475f},
      {"EQ high gain", 22, 0.0f, 0.25f, 9.0f},
      {"a base outside the range is clamped first", 2, 7.0f, -0.5f, 0.5f},
      {"an offset that is not finite counts as 0", 16, 0.6f, std::nanf(""), 0.6f},
      {"an infinite offset counts as 0", 16, 0.6f, std::numeric_limits<float>::infinity(), 0.6f},
      {"no parameter behind slot 23", 23, 0.3f, 0.5f, 0.3f},
      {"no parameter behind slot 255", 255, 0.3f, 0.5f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerance grows with the expected value: about 0.2 at 20000, but only some millionths
    // for a mix.
    EXPECT_NEAR(fx.modulated_value(c.slot, c.base, c.offset), c.expected,
                std::fabs(c.expected) * 1e-5f + 1e-6f);
  }
}

// preset_section gathers the parameters into FxSettings, the form a preset stores.
TEST_F(FxParamServices, PresetSectionReadsTheCurrentValues) {
  fx.delay.time.set_value(0.75f);
  fx.delay.type.set_index(2);
  fx.chorus.voices.set_value(4);
  fx.rotary.brake.set_value(true);
  fx.eq.mgain.set_value(-3.5f);
  fx.flanger.shape.set_index(1);
  fx.reverb.pre.set_value(0.1f);  // not part of a sound
  fx.chorus.sync.set_index(5);    // not part of a sound
  fx.filter.on.set_value(true);   // not part of a sound

  // Preset 0 also filled the fixture, so just six fields are changed. The fields left alone must
  // survive the trip into parameters and back, since the final comparison is exact.
  FxSettings expected = Preset{0}.sound().effects;
  expected.delay_time = 0.75f;
  expected.delay_type = 2;
  expected.chorus_voices = 4;
  expected.rotary_brake = true;
  expected.eq_mid_gain = -3.5f;
  expected.flanger_shape = 1;
  EXPECT_TRUE(fx.preset_section() == expected);

  // Host modulation is not part of the stored sound.
  fx.eq.mgain.set_modulation_offset(0.25f);
  // The offset must not leak into the result, or saving a sound during modulation would store a
  // momentary value.
  EXPECT_EQ(fx.preset_section().eq_mid_gain, -3.5f);
}

// These parameters are absent from a stored sound, so loading one would otherwise leave them as
// they were. Each is moved off its default first, so a write that is missing or has a wrong value
// shows up.
TEST_F(FxParamServices, UnstoredDefaultWritesRestoreOrderSyncAndPreDelay) {
  set_slots({8, 7, 6, 5, 4, 3, 2, 1});
  fx.chorus.sync.set_index(3);
  fx.flanger.sync.set_index(12);
  fx.delay.sync.set_index(5);
  fx.reverb.pre.set_value(0.2f);

  const std::vector<ParamWrite> writes = fx.unstored_default_writes();
  // Eight slots, three sync divisions and the pre-delay. Fatal, since the checks below index up to
  // 11.
  ASSERT_EQ(writes.size(), 12u);
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(writes[i].parameter, plugkit::ParamRef(fx.slots[i].kind));
  EXPECT_EQ(writes[8].parameter, plugkit::ParamRef(fx.chorus.sync));
  EXPECT_EQ(writes[9].parameter, plugkit::ParamRef(fx.flanger.sync));
  EXPECT_EQ(writes[10].parameter, plugkit::ParamRef(fx.delay.sync));
  EXPECT_EQ(writes[11].parameter, plugkit::ParamRef(fx.reverb.pre));
  apply(writes);
  EXPECT_EQ(fx.chain_order(), k_default_fx_order);
  // The third default kind is Eq, byte 6, stored as 7. This checks the slot itself, because
  // chain_order could also reach the right order by filling gaps.
  EXPECT_EQ(fx.slots[2].kind.value(), 7);
  EXPECT_EQ(fx.chorus.sync.index(), 0);
  EXPECT_EQ(fx.flanger.sync.index(), 0);
  EXPECT_EQ(fx.delay.sync.index(), 0);
  EXPECT_EQ(fx.reverb.pre.value(), 0.0f);
}

// A plain value is limited to the parameter's range before it is normalised, so even an infinity
// ends at 0 or 1.
TEST_F(FxParamServices, FloatWritesNormaliseThroughTheRange) {
  const struct Case {
    const char* what;
    float plain;
    float normalized;
  } cases[] = {
      {"inside", 0.5f, 0.5f},
      {"above", 3.0f, 1.0f},
      {"below", -1.0f, 0.0f},
      {"plus infinity", std::numeric_limits<float>::infinity(), 1.0f},
      {"minus infinity", -std::numeric_limits<float>::infinity(), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParamWrite w = float_param_write(fx.reverb.mix, c.plain);
    EXPECT_EQ(w.parameter, plugkit::ParamRef(fx.reverb.mix));
    EXPECT_FLOAT_EQ(w.value, c.normalized);
  }
  // The inverse of the skewed cutoff example above: (1268.75 - 20) / 19980 = 0.0625, which is 0.5
  // to the fourth power.
  EXPECT_FLOAT_EQ(float_param_write(fx.filter.cutoff, 1268.75f).value, 0.5f);
  // NaN passes through the limiting step, so the caller receives a NaN value and not a bound of
  // the range.
  EXPECT_TRUE(std::isnan(float_param_write(fx.reverb.mix, std::nanf("")).value));
}

}  // namespace
}  // namespace sigwork
