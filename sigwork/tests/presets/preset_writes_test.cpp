/*
 * Follows a sound into the parameters and back: param_writes turns it into an ordered list of
 * normalized values, apply_param_writes sends the list through the GUI context, and current_sound
 * or write_preset_text reads the parameters again. The same list tells whether a preset has been
 * changed, by comparing its values with what the parameters hold. The recording context changes
 * the parameters as well as logging the calls, so the order of applying, pasting and editing
 * within a test matters. A sound writes just its own model's registration, which leaves the other
 * model's earlier values in place.
 */
#include "sigwork/presets/preset_writes.hpp"

#include "memory_clipboard.hpp"
#include "organ_param_fixture.hpp"
#include "sigwork/presets/fx_section.hpp"
#include "sigwork/presets/preset.hpp"
#include "sigwork/presets/preset_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sigwork {
namespace {

using testing::OrganParamFixture;
using testing::RecordingGuiContext;

// Gives each test a fresh organ at its default values, which equal the Init sound, and a context
// that records the calls made to it.
class PresetWritesTest : public ::testing::Test {
 protected:
  std::vector<ParamWrite> writes_for(std::uint8_t preset) {
    return param_writes(Preset(preset).sound(), params_, preset);
  }
  void apply_preset(std::uint8_t preset) { apply_param_writes(context_, writes_for(preset)); }
  // 255 is no preset number, so the list has no write to "preset" and the organ keeps the number
  // it had.
  void paste(const PresetSound& sound) {
    apply_param_writes(context_, param_writes(sound, params_, 255));
  }
  bool modified(std::uint8_t preset) { return param_writes_differ(writes_for(preset)); }
  std::string copy() {
    testing::MemoryClipboard clipboard;
    EXPECT_TRUE(write_preset_text(params_, clipboard).ok());
    return clipboard.text.value_or("");
  }
  // The "On" write of an effect in the list of `sound`.
  float enable_written(const PresetSound& sound, plugkit::BoolParam& on) {
    for (const ParamWrite& write : param_writes(sound, params_, 255)) {
      if (write.parameter.get() == &on) return write.value;
    }
    ADD_FAILURE() << "no write for the switch";
    return -1.0f;
  }

  // organ_ has to be declared before params_, which is initialized from it and refers to its
  // parameters; a change made through organ_ is seen through params_.
  OrganParamFixture organ_;
  SoundParams params_ = organ_.sound_params();
  RecordingGuiContext context_;
};

TEST_F(PresetWritesTest, ListLengthsByModelWithThePresetLast) {
  for (std::uint8_t p = 0; p < k_preset_count; ++p) {
    SCOPED_TRACE(fmt_preset(Preset(p)));
    const PresetSound sound = Preset(p).sound();
    // A Continental list has 10 writes from model to gain, 58 effect settings, 8 effect switches,
    // 8 chain slots, 4 sync and pre-delay values and the preset: 89. A Compact list is 9 longer.
    const std::size_t expected = sound.model == OrganModel::Compact ? 98 : 89;
    const std::vector<ParamWrite> applied = param_writes(sound, params_, p);
    ASSERT_EQ(applied.size(), expected);
    EXPECT_EQ(applied.back().parameter.get(), &organ_.preset);
    // The preset number is normalized over 50 steps: 17 becomes 0.34.
    EXPECT_FLOAT_EQ(applied.back().value, p / 50.0f);
    const std::vector<ParamWrite> pasted = param_writes(sound, params_, 255);
    ASSERT_EQ(pasted.size(), expected - 1);
    for (const ParamWrite& write : pasted) EXPECT_NE(write.parameter.get(), &organ_.preset);
  }
}

TEST_F(PresetWritesTest, GarageListIsExact) {
  FxParams& fx = organ_.fx;
  struct Expected {
    plugkit::Param* param;
    double value;
  };
  // Values are normalized: a slider at 8 gives 1.0 and one at 4 gives 0.5. The gain parameter is
  // linear, so -6.4 dB is first turned into 10^(-0.32), about 0.479, and then mapped to its range.
  std::vector<Expected> expected{
      {&organ_.model, 0.0f},
      {&organ_.slider[0], 0.0f},
      {&organ_.slider[1], 1.0f},
      {&organ_.slider[2], 1.0f},
      {&organ_.slider[3], 0.5f},
      {&organ_.slider[4], 0.0f},
      {&organ_.slider[5], 1.0f},
      {&organ_.vib_on, 1.0f},
      {&organ_.click, 0.6f},
      {&organ_.gain, organ_.gain.preview_normalized(std::pow(10.0f, -6.4f * 0.05f))},
  };
  // The 58 effect settings in text order, at the Init values (the parameters' defaults).
  const std::vector<plugkit::Param*> section{
      &fx.dist.drive,    &fx.dist.tone,     &fx.dist.mix,      &fx.dist.shape,    &fx.dist.bias,
      &fx.dist.lcut,     &fx.dist.pres,     &fx.dist.xover,    &fx.dist.keep,     &fx.chorus.rate,
      &fx.chorus.depth,  &fx.chorus.delay,  &fx.chorus.mix,    &fx.chorus.voices, &fx.chorus.spread,
      &fx.chorus.shape,  &fx.chorus.phase,  &fx.chorus.tone,   &fx.chorus.drift,  &fx.delay.time,
      &fx.delay.fb,      &fx.delay.mix,     &fx.delay.type,    &fx.delay.lcut,    &fx.delay.hcut,
      &fx.reverb.size,   &fx.reverb.damp,   &fx.reverb.width,  &fx.reverb.mix,    &fx.reverb.type,
      &fx.flanger.rate,  &fx.flanger.depth, &fx.flanger.delay, &fx.flanger.fb,    &fx.flanger.mix,
      &fx.flanger.shape, &fx.flanger.phase, &fx.flanger.damp,  &fx.filter.mode,   &fx.filter.cutoff,
      &fx.filter.res,    &fx.filter.mix,    &fx.eq.lcut,       &fx.eq.lfreq,      &fx.eq.lgain,
      &fx.eq.mfreq,      &fx.eq.mgain,      &fx.eq.mq,         &fx.eq.hfreq,      &fx.eq.hgain,
      &fx.eq.hcut,       &fx.eq.mix,        &fx.rotary.speed,  &fx.rotary.brake,  &fx.rotary.dist,
      &fx.rotary.spread, &fx.rotary.bal,    &fx.rotary.mix,
  };
  ASSERT_EQ(section.size(), 58u);
  for (plugkit::Param* param : section)
    expected.push_back({param, param->default_normalized_value()});
  // The switches aren't among the settings above; they are derived, from a mix above 0 or from a
  // modulation route. Their order differs from that of the settings.
  expected.push_back({&fx.filter.on, 0.0f});
  expected.push_back({&fx.dist.on, 0.0f});
  expected.push_back({&fx.chorus.on, 0.0f});
  expected.push_back({&fx.flanger.on, 0.0f});
  expected.push_back({&fx.delay.on, 0.0f});
  expected.push_back({&fx.reverb.on, 1.0f});  // its mix is 0.1
  expected.push_back({&fx.eq.on, 0.0f});
  expected.push_back({&fx.rotary.on, 0.0f});
  // Applying a preset also puts the effect chain back in its default order, and the next four
  // writes set sync and pre-delay to 0, so earlier edits of these don't carry over into the new
  // sound.
  for (FxSlotParams& slot : fx.slots)
    expected.push_back({&slot.kind, slot.kind.default_normalized_value()});
  expected.push_back({&fx.chorus.sync, 0.0f});
  expected.push_back({&fx.flanger.sync, 0.0f});
  expected.push_back({&fx.delay.sync, 0.0f});
  expected.push_back({&fx.reverb.pre, 0.0f});
  expected.push_back({&organ_.preset, 0.02f});

  const std::vector<ParamWrite> writes = writes_for(1);
  ASSERT_EQ(writes.size(), expected.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(writes[i].parameter.get(), expected[i].param) << expected[i].param->name();
    EXPECT_NEAR(writes[i].value, expected[i].value, 1e-6f) << expected[i].param->name();
  }
}

TEST_F(PresetWritesTest, AppliesEachWriteAsOneGestureInListOrder) {
  const std::vector<ParamWrite> writes = writes_for(17);
  apply_preset(17);
  ASSERT_EQ(context_.calls.size(), 3 * writes.size());
  // Write i owns calls 3i to 3i+2, so write 2 is calls 6, 7 and 8.
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    using Call = RecordingGuiContext::Call;
    EXPECT_EQ(context_.calls[3 * i].call, Call::begin);
    EXPECT_EQ(context_.calls[3 * i + 1].call, Call::set);
    EXPECT_EQ(context_.calls[3 * i + 2].call, Call::end);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(context_.calls[3 * i + k].param, writes[i].parameter.get());
    }
    EXPECT_EQ(context_.calls[3 * i + 1].value, writes[i].value);
  }
  EXPECT_EQ(organ_.preset.unmodulated_index(), 17);
  EXPECT_EQ(organ_.model.unmodulated_index(), 1);
  EXPECT_TRUE(organ_.vib_fast.unmodulated_value());
}

TEST_F(PresetWritesTest, ModifiedMarkClearsOnApplyAndFollowsChanges) {
  EXPECT_FALSE(modified(0));  // the defaults are the Init sound
  for (std::uint8_t p = 0; p < k_preset_count; ++p) {
    SCOPED_TRACE(fmt_preset(Preset(p)));
    apply_preset(p);
    EXPECT_FALSE(modified(p));
  }

  struct Case {
    const char* name;
    std::uint8_t preset;
    void (*change)(OrganParamFixture&);
    bool marked;
  };
  // The comparison allows a small distance in normalized value: 2e-4 on a slider counts, 5e-5
  // (0.0004 on the 0 to 8 scale) doesn't. The reverb switch case leaves the mix at 0.1, so the
  // list still wants the effect on. Parameters of the other model aren't in the list and can't set
  // the mark, and host modulation is ignored because the unmodulated value is compared.
  const Case cases[] = {
      {"chain order", 1, [](OrganParamFixture& o) { o.fx.slots[0].kind.set_value(3); }, true},
      {"chorus sync", 1, [](OrganParamFixture& o) { o.fx.chorus.sync.set_index(5); }, true},
      {"flanger sync", 1, [](OrganParamFixture& o) { o.fx.flanger.sync.set_index(2); }, true},
      {"delay sync", 1, [](OrganParamFixture& o) { o.fx.delay.sync.set_index(12); }, true},
      {"pre-delay", 1, [](OrganParamFixture& o) { o.fx.reverb.pre.set_value(0.05f); }, true},
      {"slider by 2e-4", 1,
       [](OrganParamFixture& o) { o.slider[3].set_normalized_value(0.5f + 2e-4f); }, true},
      {"slider by 5e-5", 1,
       [](OrganParamFixture& o) { o.slider[3].set_normalized_value(0.5f + 5e-5f); }, false},
      {"reverb mix", 1, [](OrganParamFixture& o) { o.fx.reverb.mix.set_value(0.5f); }, true},
      {"reverb switch", 1, [](OrganParamFixture& o) { o.fx.reverb.on.set_value(false); }, true},
      {"gain", 1, [](OrganParamFixture& o) { o.gain.set_value(1.0f); }, true},
      {"preset", 1, [](OrganParamFixture& o) { o.preset.set_index(2); }, true},
      {"slider of a Compact preset", 17, [](OrganParamFixture& o) { o.slider[0].set_value(7.0f); },
       false},
      {"tab of a Continental preset", 1, [](OrganParamFixture& o) { o.tab[0].set_value(true); },
       false},
      {"tab of a Compact preset", 17, [](OrganParamFixture& o) { o.tab[0].set_value(true); }, true},
      {"host modulation", 1, [](OrganParamFixture& o) { o.click.set_modulation_offset(0.3f); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apply_preset(c.preset);
    ASSERT_FALSE(modified(c.preset));
    c.change(organ_);
    EXPECT_EQ(modified(c.preset), c.marked);
  }
  EXPECT_FALSE(param_writes_differ({}));
  // NaN entries are skipped, not taken as a difference, and don't end the search. Garage left
  // click at 0.6, so the 0.9 after a NaN is still found.
  EXPECT_FALSE(param_writes_differ({{organ_.click, std::numeric_limits<float>::quiet_NaN()}}));
  EXPECT_TRUE(param_writes_differ(
      {{organ_.click, std::numeric_limits<float>::quiet_NaN()}, {organ_.click, 0.9f}}));
}

// preset_is_modified takes the preset to compare with from the "preset" parameter, so after a
// paste the new sound is measured against preset 31 and marked.
TEST_F(PresetWritesTest, ModifiedMarkFollowsThePresetParameter) {
  EXPECT_FALSE(preset_is_modified(params_));
  apply_preset(31);
  EXPECT_FALSE(preset_is_modified(params_));
  organ_.fx.dist.drive.set_value(9.0f);
  EXPECT_TRUE(preset_is_modified(params_));
  apply_preset(31);
  paste(Preset(44).sound());  // a paste leaves "preset" at 31
  EXPECT_TRUE(preset_is_modified(params_));
  apply_preset(0);
  EXPECT_FALSE(preset_is_modified(params_));
}

TEST_F(PresetWritesTest, ASoundWritesOnlyItsOwnModelsRegistration) {
  apply_preset(4);   // Full Organ: sliders 5 5 5 5 4 3
  apply_preset(22);  // Booster (Compact)
  EXPECT_EQ(organ_.slider[4].unmodulated_value(), 4.0f);
  EXPECT_EQ(organ_.slider[5].unmodulated_value(), 3.0f);
  EXPECT_TRUE(organ_.mtb[1].unmodulated_value());
  // Garage's list has no write for these two, so the values set by hand have to survive it.
  organ_.bass_level.set_index(0);
  organ_.vib_heavy.set_value(true);
  apply_preset(1);  // Garage (Continental)
  EXPECT_TRUE(organ_.mtb[1].unmodulated_value());
  EXPECT_EQ(organ_.bass_level.unmodulated_index(), 0);
  EXPECT_TRUE(organ_.vib_heavy.unmodulated_value());
  EXPECT_EQ(organ_.slider[3].unmodulated_value(), 4.0f);
}

TEST_F(PresetWritesTest, ModulationRoutesSwitchTheirEffectOn) {
  ModSlotParams& slot = organ_.mod_matrix.slots[1];
  const PresetSound init = Preset(0).sound();  // chorus mix 0
  struct Case {
    const char* name;
    ModDestination target;
    float amount;
    bool bypass;
    float chorus_on;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With the chorus mix at 0, a route alone turns the switch on if its target belongs to the
  // chorus, it isn't bypassed and its amount is neither 0 nor NaN; the sign doesn't matter. A
  // route to Rotary Speed is an exception: it leaves rotary off while the rotary mix is 0.
  const Case cases[] = {
      {"chorus depth", ModDestination::FxChorusDepth, 0.5f, false, 1.0f},
      {"negative amount", ModDestination::FxChorusMix, -0.25f, false, 1.0f},
      {"bypassed", ModDestination::FxChorusDepth, 0.5f, true, 0.0f},
      {"amount 0", ModDestination::FxChorusDepth, 0.0f, false, 0.0f},
      {"amount nan", ModDestination::FxChorusDepth, nan, false, 0.0f},
      {"rotary speed", ModDestination::FxRotarySpeed, 0.5f, false, 0.0f},
      {"other effect", ModDestination::FxDelayMix, 0.5f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slot.dst.set_index(to_byte(c.target));
    slot.amt.set_value(c.amount);
    slot.byp.set_value(c.bypass);
    // The routes come from the parameters, not from the sound, so the same Init sound gives
    // different lists as the slot changes. Nothing is applied here.
    EXPECT_EQ(enable_written(init, organ_.fx.chorus.on), c.chorus_on);
    EXPECT_EQ(enable_written(init, organ_.fx.rotary.on), 0.0f);  // slot 1 targets Rotary Speed
  }
  PresetSound spinning = init;
  spinning.effects.rotary_mix = 0.2f;
  EXPECT_EQ(enable_written(spinning, organ_.fx.rotary.on), 1.0f);
  slot.dst.set_index(to_byte(ModDestination::FxEqHighGain));
  slot.amt.set_value(1.0f);
  slot.byp.set_value(false);
  EXPECT_EQ(enable_written(init, organ_.fx.eq.on), 1.0f);
}

TEST_F(PresetWritesTest, GainInDecibelsLandsInTheGainRange) {
  struct Case {
    float gain_db;
    float gain;  // the value the parameter takes
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Gain is 10^(dB/20), held within 0.001 to 3.981, which is -60 to 12 dB: -80 dB would be 0.0001
  // and is raised to 0.001. NaN goes to the floor as well, unlike NaN in a slider or click, which
  // is dropped.
  const Case cases[] = {
      {0.0f, 1.0f},        {-6.0f, std::pow(10.0f, -0.3f)},
      {12.0f, 3.9810717f}, {-100.0f, 0.001f},
      {-250.0f, 0.001f},   {nan, 0.001f},
      {-inf, 0.001f},      {inf, 3.9810717f},
      {-80.0f, 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain_db);
    PresetSound sound = Preset(0).sound();
    sound.gain_db = c.gain_db;
    paste(sound);
    EXPECT_NEAR(organ_.gain.unmodulated_value(), c.gain, c.gain * 1e-5f);
    if (c.gain == 0.001f) {
      EXPECT_EQ(organ_.gain.normalized_value(), 0.0f);
    }
  }
}

TEST_F(PresetWritesTest, NanIsDroppedAndInfinityGoesToTheNearerEnd) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  apply_preset(4);  // sliders 5 5 5 5 4 3, click 0.4
  PresetSound sound = Preset(4).sound();
  // Values out of range end at the nearer limit: 1e30 and infinity give 8 on a slider, -infinity
  // gives 0. The NaN in slider[0] and click must leave the 5 and 0.4 applied just before.
  sound.slider[0] = nan;
  sound.slider[1] = inf;
  sound.slider[2] = -inf;
  sound.slider[3] = 1e30f;
  sound.click = nan;
  sound.effects.fxfilter_cutoff = inf;
  sound.effects.eq_mix = nan;
  // Forgets the calls of apply_preset, so the count at the end covers the paste alone.
  context_.calls.clear();
  paste(sound);
  EXPECT_EQ(organ_.slider[0].unmodulated_value(), 5.0f);
  EXPECT_EQ(organ_.slider[1].unmodulated_value(), 8.0f);
  EXPECT_EQ(organ_.slider[2].unmodulated_value(), 0.0f);
  EXPECT_EQ(organ_.slider[3].unmodulated_value(), 8.0f);
  EXPECT_FLOAT_EQ(organ_.click.unmodulated_value(), 0.4f);
  EXPECT_FLOAT_EQ(organ_.fx.filter.cutoff.unmodulated_value(), 20000.0f);
  for (const auto& call : context_.calls) {
    EXPECT_NE(call.param, &organ_.slider[0]);
    EXPECT_NE(call.param, &organ_.click);
    EXPECT_TRUE(std::isfinite(call.value));
  }
  // The list keeps its NaN entries and the apply step skips them. slider[0], click and eq_mix are
  // the three here, which leaves 3 * (88 - 3) = 255 calls.
  EXPECT_EQ(context_.calls.size(), 3 * (param_writes(sound, params_, 255).size() - 3));
}

// Every number of `a` equals `b`'s within the rounding of a parameter range's mapping,
// and every other field exactly.
void expect_same_sound(const PresetSound& a, const PresetSound& b, float gain_db_tolerance) {
  // The relative part allows 0.02 at 20000; the absolute part is needed when y is 0, where the
  // relative one vanishes.
  const auto near = [](float x, float y) {
    return std::fabs(x - y) <= 1e-6f * std::fabs(y) + 1e-7f;
  };
  // Values near enough are replaced by b's and the rest are left as they are. The texts then
  // differ just where a field is really off, and the failure output shows its key.
  PresetSound rounded = a;
  for (std::size_t i = 0; i < a.slider.size(); ++i) {
    if (near(a.slider[i], b.slider[i])) rounded.slider[i] = b.slider[i];
  }
  if (near(a.click, b.click)) rounded.click = b.click;
  if (std::fabs(a.gain_db - b.gain_db) <= gain_db_tolerance) rounded.gain_db = b.gain_db;
  for (const FxSectionKey& entry : fx_section_keys()) {
    if (entry.form != FxValueForm::number) continue;
    float& value = rounded.effects.*entry.number;
    if (near(value, b.effects.*entry.number)) value = b.effects.*entry.number;
  }
  EXPECT_EQ(format_preset_text(rounded), format_preset_text(b));
}

TEST_F(PresetWritesTest, EveryPresetCopiesAndPastesBackToItsSound) {
  for (std::uint8_t p = 0; p < k_preset_count; ++p) {
    SCOPED_TRACE(fmt_preset(Preset(p)));
    // Both models' registrations back at Init, which every preset keeps for the other model.
    apply_preset(0);
    apply_preset(16);
    apply_preset(p);
    const PresetSound applied = current_sound(params_);
    expect_same_sound(applied, Preset(p).sound(), 1e-4f);

    const std::string first = copy();
    testing::MemoryClipboard clipboard;
    clipboard.text = first;
    const auto pasted = read_preset_from_clipboard(clipboard);
    ASSERT_TRUE(pasted.ok()) << pasted.error();
    EXPECT_EQ(pasted.value(), applied);  // the text itself is exact

    // Pasting gives the parameters the same sound again, the gain within its last bits,
    // so a second copy differs from the first at most in gain_db's last digits.
    paste(pasted.value());
    const PresetSound repasted = current_sound(params_);
    EXPECT_NEAR(repasted.gain_db, applied.gain_db, 1e-4f);
    PresetSound same_gain = repasted;
    same_gain.gain_db = applied.gain_db;
    EXPECT_EQ(same_gain, applied);
    const std::string second = copy();
    const std::size_t gain_at = first.rfind("gain_db = ");
    ASSERT_NE(gain_at, std::string::npos);
    // gain_db is the last line, so the text before it holds the other keys and must be identical.
    EXPECT_EQ(second.substr(0, gain_at), first.substr(0, gain_at));
  }
}

TEST_F(PresetWritesTest, CopyRightAfterApplyingGivesThePresetsOwnNumbers) {
  for (std::uint8_t p = 0; p < k_preset_count; ++p) {
    SCOPED_TRACE(fmt_preset(Preset(p)));
    apply_preset(0);
    apply_preset(16);
    apply_preset(p);
    // Stricter than expect_same_sound: the text must match to the last digit. Garage's gain has to
    // come out as -6.4 although the parameter holds about 0.479.
    EXPECT_EQ(copy(), format_preset_text(Preset(p).sound()));
  }
}

TEST_F(PresetWritesTest, CopyReportsAClipboardFailure) {
  testing::MemoryClipboard clipboard;
  clipboard.failure = "no owner";
  EXPECT_EQ(write_preset_text(params_, clipboard).error(), "clipboard write failed: no owner");
  EXPECT_FALSE(clipboard.text.has_value());
  clipboard.failure.reset();
  ASSERT_TRUE(write_preset_text(params_, clipboard).ok());
  EXPECT_EQ(clipboard.text, format_preset_text(Preset(0).sound()));  // the defaults are Init
}

TEST_F(PresetWritesTest, GainFloorCopiesAsMinus60AndSilencePastesToIt) {
  organ_.gain.set_normalized_value(0.0f);  // 0.001, the floor: the parameter never holds 0
  EXPECT_NE(copy().find("gain_db = -60\n"), std::string::npos);
  PresetSound silent = Preset(0).sound();
  silent.gain_db = -100.0f;
  const std::vector<ParamWrite> writes = param_writes(silent, params_, 255);
  // Index 9 is the gain: Init is a Continental sound, so model, six sliders, vib_on and click come
  // first. -100 dB is 0.00001, below the floor, and normalizes to 0.
  EXPECT_EQ(writes[9].parameter.get(), &organ_.gain);
  EXPECT_EQ(writes[9].value, 0.0f);
}

}  // namespace
}  // namespace sigwork
