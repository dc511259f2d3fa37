/*
 * Checks the texts that belong to enumeration members (a name, an id, for some types a preset
 * word, and what display_name shows) and the lookups that lead back from an id, a word or an
 * index. The expected texts are literals written out here, so changing a listed one fails a test.
 * Several loops cast plain integers to an enumeration, which relies on values that run from 0
 * without gaps and on the member counts checked below. The last test follows the same texts into
 * plugkit parameters.
 */
#include "sigwork/params/enum_texts.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sigwork/params/enum_variants.hpp"
#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/params/matrix/mod_enums.hpp"
#include "sigwork/params/organ_enums.hpp"
#include "sigwork/presets/preset.hpp"

namespace sigwork {
namespace {

// The texts of one member side by side, so that actual and expected values compare field by field.
struct Texts {
  std::string_view name;
  std::string_view id;
  std::string_view word;  // empty where the preset text does not store the type
};

// Gathers the texts through the public lookups, so the table below tests those functions and not
// just the arrays behind them.
template <TextEnum E>
Texts texts_of(E member) {
  // Decided at compile time: enum_word is only instantiated for types that satisfy WordEnum, so
  // the other types still compile here.
  if constexpr (WordEnum<E>) {
    return {enum_name(member), enum_id(member), enum_word(member)};
  } else {
    // The empty word matches the {} in the table rows. If such a type later gains non-empty preset
    // words, its rows fail until the words are added.
    return {enum_name(member), enum_id(member), {}};
  }
}

struct Case {
  const char* what;
  Texts actual;
  Texts expected;
};

// The three texts may differ for one member: PingPong has the name "Ping-Pong", the id "pingpong"
// and the word "PingPong". Rows where they differ are the ones that would expose a lookup reading
// the wrong text.
TEST(EnumTexts, MembersCarryTheirNamesIdsAndWords) {
  const Case cases[] = {
      {"model 0", texts_of(OrganModel::Continental), {"Continental", "continental", "Continental"}},
      {"model 1", texts_of(OrganModel::Compact), {"Compact", "compact", "Compact"}},
      {"bass 0", texts_of(BassLevel::P), {"P", "p", "P"}},
      {"bass 1", texts_of(BassLevel::Mf), {"Mf", "mf", "Mf"}},
      {"bass 2", texts_of(BassLevel::F), {"F", "f", "F"}},
      {"filter 0", texts_of(FilterMode::Lowpass), {"Lowpass", "lp", "Lowpass"}},
      {"filter 2", texts_of(FilterMode::Bandpass), {"Bandpass", "bp", "Bandpass"}},
      {"filter 3", texts_of(FilterMode::Notch), {"Notch", "notch", "Notch"}},
      {"shape 2", texts_of(DistortionShape::Fold), {"Fold", "fold", "Fold"}},
      {"lfo 1", texts_of(LfoShape::Triangle), {"Triangle", "tri", "Triangle"}},
      {"delay 1", texts_of(DelayType::PingPong), {"Ping-Pong", "pingpong", "PingPong"}},
      {"delay 3", texts_of(DelayType::Bbd), {"BBD", "bbd", "Bbd"}},
      {"reverb 2", texts_of(ReverbType::Plate), {"Plate", "plate", "Plate"}},
      {"rotary 0", texts_of(RotarySpeed::Stop), {"Stop", "stop", "Stop"}},
      {"sync 0", texts_of(SyncDivision::Free), {"Hz", "off", {}}},
      {"sync 7", texts_of(SyncDivision::EighthDotted), {"1/8D", "1_8d", {}}},
      {"sync 12", texts_of(SyncDivision::ThirtySecond), {"1/32", "1_32", {}}},
      {"source 5", texts_of(ModSource::KeyTrack), {"Key track", "key", {}}},
      {"source 12", texts_of(ModSource::PedalLatch), {"Pedal latch", "ped_l", {}}},
      {"via 0", texts_of(ModVia::None), {"\u2014", "none", {}}},
      {"via 1", texts_of(ModVia::Env1), {"Env 1", "env1", {}}},
      {"via 13", texts_of(ModVia::PedalLatch), {"Pedal latch", "ped_l", {}}},
      {"dst 0", texts_of(ModDestination::None), {"None", "none", {}}},
      {"dst 4",
       texts_of(ModDestination::FxFilterResonance),
       {"FxFilterResonance", "fx_filter_resonance", {}}},
      {"dst 25", texts_of(ModDestination::FxEqHighGain), {"FxEqHighGain", "fx_eq_high_gain", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.actual.name, c.expected.name);
    EXPECT_EQ(c.actual.id, c.expected.id);
    EXPECT_EQ(c.actual.word, c.expected.word);
  }
}

// A new member must be counted here, and the loops with fixed limits in the other tests then need
// the same update. ModVia has 14 members because it adds None to the 13 sources.
TEST(EnumTexts, EveryTypeHasItsMemberCount) {
  EXPECT_EQ(enum_count<OrganModel>(), 2u);
  EXPECT_EQ(enum_count<BassLevel>(), 3u);
  EXPECT_EQ(enum_count<FilterMode>(), 4u);
  EXPECT_EQ(enum_count<DistortionShape>(), 3u);
  EXPECT_EQ(enum_count<LfoShape>(), 2u);
  EXPECT_EQ(enum_count<DelayType>(), 4u);
  EXPECT_EQ(enum_count<ReverbType>(), 3u);
  EXPECT_EQ(enum_count<RotarySpeed>(), 3u);
  EXPECT_EQ(enum_count<SyncDivision>(), 13u);
  EXPECT_EQ(enum_count<ModSource>(), 13u);
  EXPECT_EQ(enum_count<ModVia>(), 14u);
  EXPECT_EQ(enum_count<ModDestination>(), 26u);
}

// Ids are what the saved state stores: within a type each must be unique and
// lower case, or a restore could pick the wrong member.
template <TextEnum E>
void expect_unique_lower_case_ids(const char* type) {
  // The checks share the same source lines for each type, so the trace tells which type failed.
  SCOPED_TRACE(type);
  std::set<std::string_view> seen;
  for (const std::string_view id : EnumTexts<E>::ids) {
    // insert returns false in second when the id is already in the set, which reports the later of
    // two equal ids.
    EXPECT_TRUE(seen.insert(id).second) << id;
    // Only A to Z is refused. Digits and underscores are legal, as in "1_8d" or "fx_eq_high_gain".
    for (const char c : id) EXPECT_FALSE(c >= 'A' && c <= 'Z') << id;
  }
}

// The types are listed by hand, so a new text enumeration is covered only once it has a line here.
TEST(EnumTexts, IdsAreUniqueAndLowerCase) {
  expect_unique_lower_case_ids<OrganModel>("OrganModel");
  expect_unique_lower_case_ids<BassLevel>("BassLevel");
  expect_unique_lower_case_ids<FilterMode>("FilterMode");
  expect_unique_lower_case_ids<DistortionShape>("DistortionShape");
  expect_unique_lower_case_ids<LfoShape>("LfoShape");
  expect_unique_lower_case_ids<DelayType>("DelayType");
  expect_unique_lower_case_ids<ReverbType>("ReverbType");
  expect_unique_lower_case_ids<RotarySpeed>("RotarySpeed");
  expect_unique_lower_case_ids<SyncDivision>("SyncDivision");
  expect_unique_lower_case_ids<ModSource>("ModSource");
  expect_unique_lower_case_ids<ModVia>("ModVia");
  expect_unique_lower_case_ids<ModDestination>("ModDestination");
}

// The lookup compares the whole string as it stands. Another case, the display name, a trailing
// space, an empty string and a mere prefix such as "fx_filter_res" give nullopt, not a near match
// or a default. "triangle" fails too, since the id of that member is "tri".
TEST(EnumTexts, OnlyTheExactIdSelectsAMember) {
  EXPECT_EQ(enum_from_id<DelayType>("pingpong"), DelayType::PingPong);
  EXPECT_EQ(enum_from_id<DelayType>("PingPong"), std::nullopt);
  EXPECT_EQ(enum_from_id<DelayType>("Ping-Pong"), std::nullopt);
  EXPECT_EQ(enum_from_id<DelayType>("pingpong "), std::nullopt);
  EXPECT_EQ(enum_from_id<DelayType>(""), std::nullopt);
  EXPECT_EQ(enum_from_id<LfoShape>("tri"), LfoShape::Triangle);
  EXPECT_EQ(enum_from_id<LfoShape>("triangle"), std::nullopt);
  EXPECT_EQ(enum_from_id<SyncDivision>("off"), SyncDivision::Free);
  EXPECT_EQ(enum_from_id<ModVia>("none"), ModVia::None);
  EXPECT_EQ(enum_from_id<ModDestination>("fx_filter_res"), std::nullopt);
  EXPECT_EQ(enum_from_id<ModDestination>("fx_delay_time"), ModDestination::FxDelayTime);
}

// For these types display_name and the fmt_ functions must return the preset word, because
// enum_from_word reads their result back. A friendlier display text would break this round trip.
TEST(EnumTexts, EveryPresetWordReadsBackToItsMember) {
  // One index serves both types only because DelayType and FilterMode have four members each.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto type = static_cast<DelayType>(i);
    EXPECT_EQ(enum_from_word<DelayType>(display_name(type)), type);
    const auto mode = static_cast<FilterMode>(i);
    EXPECT_EQ(enum_from_word<FilterMode>(display_name(mode)), mode);
  }
  // The word is "Bbd" while the name is "BBD"; the word lookup takes just the first.
  EXPECT_EQ(enum_from_word<DelayType>("Bbd"), DelayType::Bbd);
  EXPECT_EQ(enum_from_word<DelayType>("BBD"), std::nullopt);
  EXPECT_EQ(enum_from_word<BassLevel>(fmt_bass_level(BassLevel::Mf)), BassLevel::Mf);
  EXPECT_EQ(enum_from_word<OrganModel>(fmt_organ_model(OrganModel::Compact)), OrganModel::Compact);
}

// ModVia keeps 0 for None and shifts each source up by one, so source 12 becomes via 13. Inserting
// a source or a via alone would break the conversion in both directions and the texts they share.
TEST(EnumTexts, ModulationViaIsItsSourcePlusOne) {
  EXPECT_EQ(via_source(ModVia::None), std::nullopt);
  for (int s = 0; s < 13; ++s) {
    SCOPED_TRACE(s);
    const auto source = static_cast<ModSource>(s);
    EXPECT_EQ(to_byte(via_of(source)), s + 1);
    EXPECT_EQ(via_source(via_of(source)), source);
    EXPECT_EQ(enum_name(via_of(source)), enum_name(source));
    EXPECT_EQ(enum_id(via_of(source)), enum_id(source));
    EXPECT_EQ(display_name(source), enum_name(source));
  }
  // 14 is the first value past the last via. Subtracting one would give 13, which is no source, so
  // the result must be empty.
  EXPECT_EQ(via_source(static_cast<ModVia>(14)), std::nullopt);
}

// A destination has two texts: display_name gives a readable one with spaces, enum_name the
// identifier-like one. None shows as "Off" although its name is "None".
TEST(EnumTexts, DestinationsShowEditorTextsApartFromHostNames) {
  const struct {
    ModDestination destination;
    std::string_view display;
  } cases[] = {
      {ModDestination::None, "Off"},
      {ModDestination::FxRotarySpeed, "Rotary Speed"},
      {ModDestination::FxRotaryBrake, "Rotary Brake"},
      {ModDestination::FxFilterCutoff, "Filter Cutoff"},
      {ModDestination::FxFlangerFeedback, "Flanger Feedback"},
      {ModDestination::FxEqLowGain, "EQ Low Gain"},
      {ModDestination::FxEqHighGain, "EQ High Gain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(display_name(c.destination), c.display);
  }
  // The readable text must not leak into the name.
  EXPECT_EQ(enum_name(ModDestination::FxFilterCutoff), "FxFilterCutoff");
}

// The two directions treat bad values differently: a text lookup answers with an empty string,
// while enum_from_index falls back to the first member. The values tried include the first one
// past the end, such as 4 for the four delay types.
TEST(EnumTexts, ValuesOutsideATypeHaveNoTextAndReadAsTheFirstMember) {
  EXPECT_EQ(enum_name(static_cast<DelayType>(4)), "");
  EXPECT_EQ(enum_id(static_cast<ModDestination>(26)), "");
  EXPECT_EQ(display_name(static_cast<ModDestination>(200)), "");
  EXPECT_EQ(display_name(static_cast<EffectKind>(8)), "");
  EXPECT_EQ(enum_from_index<ReverbType>(3), ReverbType::Room);
  EXPECT_EQ(enum_from_index<ReverbType>(-1), ReverbType::Room);
  EXPECT_EQ(enum_from_index<ReverbType>(2), ReverbType::Plate);
}

// The names follow the numeric values 0 to 7. k_default_fx_order is another sequence, with Eq in
// third place.
TEST(EnumTexts, EffectKindsAreNamedInChainOrder) {
  const std::string_view names[] = {"Filter", "Distortion", "Chorus", "Flanger",
                                    "Delay",  "Reverb",     "EQ",     "Rotary"};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(display_name(static_cast<EffectKind>(k)), names[k]);
  }
  EXPECT_EQ(to_byte(EffectKind::Eq), 6);
  EXPECT_EQ(to_byte(EffectKind::Rotary), 7);
}

// make_enum_param takes the parameter's name and a default index, and draws the variants from the
// enumeration's texts.
TEST(EnumTexts, EnumerationParametersCarryEveryVariant) {
  const plugkit::EnumParam preset = make_enum_param<Preset>("Preset", 0);
  // Fatal on a mismatch, so the lookups up to index 50, the last of 51, run only when the variants
  // exist.
  ASSERT_EQ(preset.variant_count(), 51);
  EXPECT_EQ(preset.variant_name(11), "Mover Riff");
  EXPECT_EQ(preset.variant_id(11), "cont_mover");
  EXPECT_EQ(preset.variant_id(50), "compact_mod_echo");

  const plugkit::EnumParam bass = make_enum_param<BassLevel>("Bass Level", to_byte(BassLevel::F));
  EXPECT_EQ(bass.index(), 2);
  EXPECT_EQ(bass.variant_name(1), "Mf");
  EXPECT_EQ(bass.index_of_id("mf"), 1);

  // OrganModel has two members, so 7 is clamped to 1, the last. This differs from enum_from_index,
  // which returns the first member for such a value.
  const plugkit::EnumParam model = make_enum_param<OrganModel>("Model", 7);
  EXPECT_EQ(model.index(), 1) << "a default past the type is clamped";
  EXPECT_EQ(model.variant_id(0), "continental");
}

}  // namespace
}  // namespace sigwork
