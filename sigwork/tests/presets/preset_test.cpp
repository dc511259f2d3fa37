/*
 * Checks the table of 51 factory presets against records written out by hand. hand_written_init
 * supplies the base sound, and each spot check applies one preset's changes to a fresh copy before
 * comparing it with Preset::sound. Further tests walk all indices for the rules shared by a model,
 * for ids, names and categories, and for the fallback to Init past the end of the list. Comparison
 * rests on the equality operator of PresetSound, while the field tables serve to name what
 * differs.
 */
#include "sigwork/presets/preset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "sigwork/params/fx/fx_enums.hpp"

namespace sigwork {
namespace {

// Field-by-field comparison, so that a failure names the field that differs.
struct FloatField {
  const char* name;
  // A pointer to member, applied as settings.*field, lets one loop visit differently named fields
  // of an FxSettings record.
  float FxSettings::*field;
};
// The byte settings need a type of their own, because a pointer to a uint8_t member cannot be
// stored as a pointer to a float member.
struct ByteField {
  const char* name;
  std::uint8_t FxSettings::*field;
};

// Both differences and the finite check over every preset walk this table, so a float setting left
// out of it is neither named in a failure nor tested for NaN and infinity.
const FloatField k_float_fields[] = {
    {"dist_drive", &FxSettings::dist_drive},
    {"dist_tone", &FxSettings::dist_tone},
    {"dist_mix", &FxSettings::dist_mix},
    {"dist_bias", &FxSettings::dist_bias},
    {"dist_low_cut", &FxSettings::dist_low_cut},
    {"dist_presence", &FxSettings::dist_presence},
    {"dist_xover", &FxSettings::dist_xover},
    {"dist_keep", &FxSettings::dist_keep},
    {"chorus_rate", &FxSettings::chorus_rate},
    {"chorus_depth", &FxSettings::chorus_depth},
    {"chorus_delay", &FxSettings::chorus_delay},
    {"chorus_mix", &FxSettings::chorus_mix},
    {"chorus_spread", &FxSettings::chorus_spread},
    {"chorus_phase", &FxSettings::chorus_phase},
    {"chorus_tone", &FxSettings::chorus_tone},
    {"chorus_drift", &FxSettings::chorus_drift},
    {"delay_time", &FxSettings::delay_time},
    {"delay_feedback", &FxSettings::delay_feedback},
    {"delay_mix", &FxSettings::delay_mix},
    {"delay_low_cut", &FxSettings::delay_low_cut},
    {"delay_high_cut", &FxSettings::delay_high_cut},
    {"reverb_size", &FxSettings::reverb_size},
    {"reverb_damp", &FxSettings::reverb_damp},
    {"reverb_width", &FxSettings::reverb_width},
    {"reverb_mix", &FxSettings::reverb_mix},
    {"flanger_rate", &FxSettings::flanger_rate},
    {"flanger_depth", &FxSettings::flanger_depth},
    {"flanger_delay", &FxSettings::flanger_delay},
    {"flanger_feedback", &FxSettings::flanger_feedback},
    {"flanger_mix", &FxSettings::flanger_mix},
    {"flanger_phase", &FxSettings::flanger_phase},
    {"flanger_damp", &FxSettings::flanger_damp},
    {"fxfilter_cutoff", &FxSettings::fxfilter_cutoff},
    {"fxfilter_res", &FxSettings::fxfilter_res},
    {"fxfilter_mix", &FxSettings::fxfilter_mix},
    {"eq_low_cut", &FxSettings::eq_low_cut},
    {"eq_low_freq", &FxSettings::eq_low_freq},
    {"eq_low_gain", &FxSettings::eq_low_gain},
    {"eq_mid_freq", &FxSettings::eq_mid_freq},
    {"eq_mid_gain", &FxSettings::eq_mid_gain},
    {"eq_mid_q", &FxSettings::eq_mid_q},
    {"eq_high_freq", &FxSettings::eq_high_freq},
    {"eq_high_gain", &FxSettings::eq_high_gain},
    {"eq_high_cut", &FxSettings::eq_high_cut},
    {"eq_mix", &FxSettings::eq_mix},
    {"rotary_distance", &FxSettings::rotary_distance},
    {"rotary_spread", &FxSettings::rotary_spread},
    {"rotary_balance", &FxSettings::rotary_balance},
    {"rotary_mix", &FxSettings::rotary_mix},
};

const ByteField k_byte_fields[] = {
    {"rotary_speed", &FxSettings::rotary_speed},   {"chorus_voices", &FxSettings::chorus_voices},
    {"fxfilter_mode", &FxSettings::fxfilter_mode}, {"delay_type", &FxSettings::delay_type},
    {"dist_shape", &FxSettings::dist_shape},       {"reverb_type", &FxSettings::reverb_type},
    {"chorus_shape", &FxSettings::chorus_shape},   {"flanger_shape", &FxSettings::flanger_shape},
};

// Returns one line for each listed field whose values differ, such as reverb_type: 1 vs 2, and an
// empty string when all of them agree.
std::string differences(const PresetSound& a, const PresetSound& b) {
  std::ostringstream out;
  // Unary plus promotes a byte or bool to int, so that a uint8_t of 2 prints as the digit 2 and
  // not as a control character. Because the test is !=, a NaN is noted even against another NaN.
  auto note = [&out](const std::string& name, auto x, auto y) {
    if (x != y) out << name << ": " << +x << " vs " << +y << "\n";
  };
  // Sliders are labelled from 0, unlike the tab and mtb labels below, which start at 1: slider 5
  // is the last of six.
  for (std::size_t i = 0; i < 6; ++i) note("slider " + std::to_string(i), a.slider[i], b.slider[i]);
  note("click", a.click, b.click);
  note("gain_db", a.gain_db, b.gain_db);
  for (const FloatField& f : k_float_fields) note(f.name, a.effects.*f.field, b.effects.*f.field);
  for (const ByteField& f : k_byte_fields) note(f.name, a.effects.*f.field, b.effects.*f.field);
  note("rotary_brake", a.effects.rotary_brake, b.effects.rotary_brake);
  for (std::size_t i = 0; i < 7; ++i) note("tab " + std::to_string(i + 1), a.tab[i], b.tab[i]);
  for (std::size_t i = 0; i < 5; ++i) note("mtb " + std::to_string(i + 1), a.mtb[i], b.mtb[i]);
  note("vibrato_fast", a.vibrato_fast, b.vibrato_fast);
  note("vibrato_heavy", a.vibrato_heavy, b.vibrato_heavy);
  note("bass_level", to_byte(a.bass_level), to_byte(b.bass_level));
  note("model", to_byte(a.model), to_byte(b.model));
  note("vibrato", a.vibrato, b.vibrato);
  return out.str();
}

// The Init sound, written out by hand in the record's own field order.
PresetSound hand_written_init() {
  // Every setting is assigned, zeros included, so the expected record does not lean on the default
  // values of PresetSound.
  PresetSound s;
  // This row is also what each Compact preset must report, because sliders belong to the other
  // model and stay as in Init.
  s.slider = {0, 8, 0, 0, 0, 8};
  s.click = 0.4f;
  s.gain_db = 0.0f;
  FxSettings& fx = s.effects;
  fx.dist_drive = 1;
  fx.dist_tone = 0.5f;
  fx.dist_mix = 0;
  fx.dist_bias = 0;
  fx.dist_low_cut = 20;
  fx.dist_presence = 0;
  fx.dist_xover = 150;
  fx.dist_keep = 0;
  fx.chorus_rate = 0.6f;
  fx.chorus_depth = 4;
  fx.chorus_delay = 12;
  fx.chorus_mix = 0;
  fx.chorus_spread = 1;
  fx.chorus_phase = 90;
  fx.chorus_tone = 20000;
  fx.chorus_drift = 0;
  fx.delay_time = 0.3f;
  fx.delay_feedback = 0.35f;
  fx.delay_mix = 0;
  fx.delay_low_cut = 20;
  fx.delay_high_cut = 20000;
  fx.reverb_size = 0.6f;
  fx.reverb_damp = 0.5f;
  fx.reverb_width = 0.8f;
  // Reverb is the one effect whose mix is not 0 in Init, so a row that leaves reverb_mix out still
  // expects 0.1.
  fx.reverb_mix = 0.1f;
  fx.flanger_rate = 0.25f;
  fx.flanger_depth = 2;
  fx.flanger_delay = 3;
  fx.flanger_feedback = 0.5f;
  fx.flanger_mix = 0;
  fx.flanger_phase = 180;
  fx.flanger_damp = 20000;
  fx.fxfilter_cutoff = 2000;
  fx.fxfilter_res = 0.2f;
  fx.fxfilter_mix = 0;
  fx.eq_low_cut = 20;
  fx.eq_low_freq = 120;
  fx.eq_low_gain = 0;
  fx.eq_mid_freq = 1000;
  fx.eq_mid_gain = 0;
  fx.eq_mid_q = 1;
  fx.eq_high_freq = 6000;
  fx.eq_high_gain = 0;
  fx.eq_high_cut = 20000;
  fx.eq_mix = 0;
  fx.rotary_distance = 0.6f;
  fx.rotary_spread = 120;
  fx.rotary_balance = 0;
  fx.rotary_mix = 0;
  fx.rotary_speed = 1;  // Slow
  fx.rotary_brake = false;
  // Unlike the mode bytes below, this is a count, which the range test holds between 1 and 4.
  fx.chorus_voices = 2;
  fx.fxfilter_mode = 0;
  fx.delay_type = 0;
  fx.dist_shape = 0;
  fx.reverb_type = 0;
  fx.chorus_shape = 0;
  fx.flanger_shape = 0;
  // Tabs 2 and 4 are on, counting from 1. Compact rows that don't set tab inherit this pair, and
  // Continental presets must report it unchanged.
  s.tab = {false, true, false, true, false, false, false};
  s.mtb = {};
  s.vibrato_fast = false;
  s.vibrato_heavy = false;
  s.bass_level = BassLevel::F;
  s.model = OrganModel::Continental;
  s.vibrato = false;
  return s;
}

// The message is built only when the comparison fails. If it then comes out empty, the differing
// field is one that differences does not list. The check is not fatal, so a loop over presets
// carries on with the next one.
void expect_same_sound(const PresetSound& actual, const PresetSound& expected) {
  EXPECT_TRUE(actual == expected) << differences(actual, expected);
}

TEST(Preset, InitSoundIsTheInitPresetFieldForField) {
  expect_same_sound(Preset{0}.sound(), hand_written_init());
  EXPECT_EQ(fmt_preset(Preset{0}), "Init");
  EXPECT_EQ(Preset{0}.id(), "init");
}

// Sounds read by hand from the preset list, each as Init plus its own row.
TEST(Preset, SpotCheckedPresetsMatchTheirRowsFieldForField) {
  const struct Case {
    int index;
    std::string_view id;
    std::string_view name;
    // Changes the expected record in place. std::function gives the lambdas, each of its own type,
    // one common type to sit in the array.
    std::function<void(PresetSound&)> row;
  } cases[] = {
      {1, "cont_garage", "Garage",
       [](PresetSound& s) {
         s.slider = {0, 8, 8, 4, 0, 8};
         s.vibrato = true;
         s.click = 0.6f;
         s.gain_db = -6.4f;
       }},
      {3, "cont_reed", "Reed", [](PresetSound& s) { s.vibrato = true; }},
      {7, "cont_sub", "Sub Bass",
       [](PresetSound& s) {
         s.slider = {8, 8, 0, 0, 3, 8};
         s.gain_db = -11.5f;
         s.effects.reverb_mix = 0.05f;
       }},
      {9, "cont_doors_riff", "Doors Riff",
       [](PresetSound& s) {
         s.slider = {0, 8, 8, 4, 0, 8};
         s.click = 0.6f;
         s.gain_db = -6.5f;
         s.effects.dist_drive = 2.5f;
         s.effects.dist_tone = 0.55f;
         s.effects.dist_mix = 0.25f;
         s.effects.reverb_mix = 0.08f;
       }},
      {11, "cont_mover", "Mover Riff",
       [](PresetSound& s) {
         s.slider = {0, 8, 8, 0, 0, 8};
         s.vibrato = true;
         s.click = 0.55f;
         s.gain_db = -5.4f;
         s.effects.reverb_mix = 0.06f;
       }},
      {12, "cont_rising_sun", "Rising Sun",
       [](PresetSound& s) {
         s.slider = {4, 8, 8, 4, 8, 8};
         s.click = 0.3f;
         s.gain_db = -17.0f;
         s.effects.reverb_mix = 0.2f;
       }},
      {16, "compact_init", "Compact Init",
       [](PresetSound& s) {
         // Only model and gain differ from Init, so tabs 2 and 4 and the click of 0.4 come from
         // the base record.
         s.model = OrganModel::Compact;
         s.gain_db = -11.2f;
       }},
      {17, "compact_surf", "Surf",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         s.tab = {false, true, false, false, false, true, false};
         s.vibrato = true;
         s.vibrato_fast = true;
         s.click = 0.3f;
         s.gain_db = -8.2f;
         s.effects.reverb_mix = 0.15f;
       }},
      {22, "compact_booster", "Booster",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         // The base record has tabs 2 and 4 on, so a row without tabs must clear them; leaving
         // this out would expect both.
         s.tab = {};
         s.mtb = {false, true, true, false, true};
         s.click = 0.6f;
         s.gain_db = -8.3f;
       }},
      {24, "compact_wooly", "Wooly",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         s.tab = {false, false, true, false, true, false, false};
         // Compact presets may change the bass level, which must stay at F for Continental ones.
         s.bass_level = BassLevel::Mf;
         s.click = 0.65f;
         s.gain_db = -6.6f;
         s.effects.reverb_mix = 0.05f;
       }},
      {34, "compact_concert", "Concert Organ",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         s.tab = {};
         s.mtb = {true, true, true, false, true};
         s.vibrato = true;
         s.vibrato_fast = true;
         s.vibrato_heavy = true;
         s.click = 0.3f;
         s.gain_db = -7.9f;
         s.effects.reverb_mix = 0.3f;
       }},
      {41, "cont_f71_5", "71 Preset 5",
       [](PresetSound& s) {
         s.slider = {1, 3, 4, 8, 4, 4};
         s.click = 0.5f;
         s.gain_db = -5.2f;
       }},
      {43, "cont_mod_wash", "Wash",
       [](PresetSound& s) {
         s.slider = {0, 8, 8, 4, 0, 8};
         s.vibrato = true;
         s.click = 0.2f;
         s.gain_db = 2.5f;
         s.effects.chorus_depth = 6;
         s.effects.chorus_mix = 0.5f;
         s.effects.chorus_voices = 3;
         s.effects.delay_time = 0.45f;
         s.effects.delay_feedback = 0.55f;
         s.effects.delay_mix = 0.3f;
         s.effects.delay_type = 1;  // PingPong
         s.effects.reverb_size = 0.9f;
         s.effects.reverb_mix = 0.5f;
         s.effects.reverb_type = 1;  // Hall
       }},
      {44, "cont_mod_tape", "Tape Reed",
       [](PresetSound& s) {
         s.slider = {0, 8, 4, 0, 0, 8};
         s.click = 0.3f;
         s.gain_db = 2.2f;
         s.effects.chorus_mix = 0.25f;
         s.effects.chorus_tone = 5000;
         s.effects.chorus_drift = 0.4f;
         s.effects.delay_time = 0.28f;
         s.effects.delay_feedback = 0.45f;
         s.effects.delay_mix = 0.35f;
         s.effects.delay_type = 2;  // Tape
         s.effects.delay_high_cut = 4000;
         s.effects.reverb_mix = 0.2f;
         s.effects.reverb_type = 2;  // Plate
       }},
      {46, "cont_mod_phase", "Phase Pad",
       [](PresetSound& s) {
         s.slider = {8, 8, 0, 3, 4, 8};
         s.vibrato = true;
         s.click = 0.2f;
         s.gain_db = -8.2f;
         s.effects.chorus_mix = 0.3f;
         s.effects.reverb_size = 0.8f;
         s.effects.reverb_mix = 0.35f;
         s.effects.reverb_type = 1;  // Hall
         s.effects.flanger_rate = 0.12f;
         s.effects.flanger_depth = 3;
         s.effects.flanger_feedback = 0.6f;
         s.effects.flanger_mix = 0.5f;
       }},
      {47, "compact_mod_dream", "Dream Strings",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         s.tab = {false, true, false, false, true, false, true};
         s.vibrato = true;
         s.vibrato_heavy = true;
         s.click = 0.15f;
         s.gain_db = -8.3f;
         s.effects.chorus_depth = 5;
         s.effects.chorus_mix = 0.5f;
         s.effects.chorus_voices = 3;
         s.effects.reverb_size = 0.9f;
         s.effects.reverb_mix = 0.5f;
         s.effects.reverb_type = 1;  // Hall
       }},
      {48, "compact_mod_pop", "Synthpop Oboe",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         s.tab = {false, false, true, false, false, false, false};
         // This row doesn't set click, so Init's 0.4 is expected.
         s.gain_db = -5.6f;
         s.effects.chorus_mix = 0.4f;
         s.effects.chorus_shape = 1;  // Triangle
         s.effects.delay_time = 0.25f;
         s.effects.delay_feedback = 0.4f;
         s.effects.delay_mix = 0.25f;
         s.effects.delay_type = 1;  // PingPong
         s.effects.reverb_mix = 0.2f;
         s.effects.reverb_type = 2;  // Plate
       }},
      {49, "compact_mod_fuzz", "Fuzz Stab",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         s.tab = {false, false, false, true, false, false, false};
         s.click = 0.6f;
         s.gain_db = -10.2f;
         s.effects.dist_drive = 8;
         s.effects.dist_tone = 0.55f;
         s.effects.dist_mix = 0.7f;
         s.effects.dist_shape = 2;  // Fold
         s.effects.dist_keep = 0.3f;
       }},
      {50, "compact_mod_echo", "Echo Flute",
       [](PresetSound& s) {
         s.model = OrganModel::Compact;
         s.tab = {false, true, false, false, true, false, false};
         s.vibrato = true;
         s.click = 0.25f;
         s.gain_db = -5.1f;
         s.effects.delay_time = 0.5f;
         s.effects.delay_feedback = 0.6f;
         s.effects.delay_mix = 0.4f;
         s.effects.delay_type = 3;  // Bbd
         s.effects.delay_high_cut = 3500;
         s.effects.reverb_mix = 0.25f;
         s.effects.reverb_type = 1;  // Hall
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Preset preset{static_cast<std::uint8_t>(c.index)};
    // A fresh Init for each case keeps one row's changes out of the next, and has to come before
    // c.row, which overwrites just the fields it names.
    PresetSound expected = hand_written_init();
    c.row(expected);
    expect_same_sound(preset.sound(), expected);
    EXPECT_EQ(preset.id(), c.id);
    EXPECT_EQ(fmt_preset(preset), c.name);
  }
}

// Indices 0 to 15 and 37 to 46 give 26 Continental presets; 16 to 36 and 47 to 50 give the 25
// Compact ones. The later borders are cont_f71_1 at 37 and compact_mod_dream at 47, and presets
// inserted into the list would move them.
bool is_continental_index(int i) {
  return i <= 15 || (i >= 37 && i <= 46);
}

// Every preset, read through the public interface: a complete sound of its own
// model whose other-model fields keep Init's values, with every setting inside
// what the parameters can hold.
TEST(Preset, EveryPresetYieldsACompleteSoundOfItsModel) {
  const PresetSound init = hand_written_init();
  for (int i = 0; i < 51; ++i) {
    SCOPED_TRACE(i);
    const Preset preset{static_cast<std::uint8_t>(i)};
    const PresetSound s = preset.sound();
    EXPECT_TRUE(s == preset.sound()) << "same preset, same record";

    const std::string_view id = preset.id();
    if (is_continental_index(i)) {
      EXPECT_EQ(s.model, OrganModel::Continental);
      EXPECT_TRUE(i == 0 ? id == "init" : id.starts_with("cont_")) << id;
      EXPECT_EQ(s.tab, init.tab);
      EXPECT_EQ(s.mtb, init.mtb);
      EXPECT_FALSE(s.vibrato_fast);
      EXPECT_FALSE(s.vibrato_heavy);
      EXPECT_EQ(s.bass_level, BassLevel::F);
      for (const float level : s.slider) {
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 8.0f);
        // The cast to int drops a fraction, so 4 survives the round trip while 4.5 would come back
        // as 4 and fail. Slider levels are therefore whole steps from 0 to 8.
        EXPECT_EQ(level, static_cast<float>(static_cast<int>(level)));
      }
    } else {
      EXPECT_EQ(s.model, OrganModel::Compact);
      EXPECT_TRUE(id.starts_with("compact_")) << id;
      EXPECT_EQ(s.slider, init.slider);
      EXPECT_LE(to_byte(s.bass_level), 2);
    }
    EXPECT_GE(s.click, 0.0f);
    EXPECT_LE(s.click, 1.0f);
    // The lower bound is strict and the upper one is not: -60 dB fails, 12 dB passes.
    EXPECT_GT(s.gain_db, -60.0f);
    EXPECT_LE(s.gain_db, 12.0f);
    for (const FloatField& f : k_float_fields) {
      EXPECT_TRUE(std::isfinite(s.effects.*f.field)) << f.name;
    }
    // These bytes are unsigned, so an upper bound alone confines them: dist_shape to 0, 1 or 2.
    // chorus_voices also needs a lower one, as a count of 0 is not accepted.
    EXPECT_LE(s.effects.dist_shape, 2);
    EXPECT_LE(s.effects.delay_type, 3);
    EXPECT_LE(s.effects.reverb_type, 2);
    EXPECT_LE(s.effects.chorus_shape, 1);
    EXPECT_GE(s.effects.chorus_voices, 1);
    EXPECT_LE(s.effects.chorus_voices, 4);
    // No factory preset touches the filter, EQ or rotary.
    EXPECT_EQ(s.effects.fxfilter_mix, 0.0f);
    EXPECT_EQ(s.effects.eq_mix, 0.0f);
    EXPECT_EQ(s.effects.rotary_mix, 0.0f);
    // hand_written_init holds this as a bare 1; here the enum value itself is required, which ties
    // the two together.
    EXPECT_EQ(s.effects.rotary_speed, to_byte(RotarySpeed::Slow));
  }
}

TEST(Preset, IdsAndNamesAreUniqueAndInIndexOrder) {
  // A set drops duplicates, so two presets sharing an id would leave 50 entries in place of 51.
  std::set<std::string_view> ids(k_preset_ids.begin(), k_preset_ids.end());
  std::set<std::string_view> names(k_preset_names.begin(), k_preset_names.end());
  EXPECT_EQ(ids.size(), 51u);
  EXPECT_EQ(names.size(), 51u);
  // The loop below compares each preset with the tables and could agree with a list in the wrong
  // order; these fixed positions pin that order.
  EXPECT_EQ(k_preset_ids[16], "compact_init");
  EXPECT_EQ(k_preset_ids[36], "compact_double_shot");
  EXPECT_EQ(k_preset_ids[37], "cont_f71_1");
  EXPECT_EQ(k_preset_names[13], "Iron Butterfly");
  EXPECT_EQ(k_preset_names[30], "Strings Ensemble");
  EXPECT_EQ(k_preset_names[42], "Nord Vox");
  for (int i = 0; i < 51; ++i) {
    const Preset preset{static_cast<std::uint8_t>(i)};
    EXPECT_EQ(preset.id(), k_preset_ids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(fmt_preset(preset), k_preset_names[static_cast<std::size_t>(i)]);
  }
  // The reverse way, from id to preset: cont_mover must lead back to index 11, where the spot
  // check expects Mover Riff.
  EXPECT_EQ(enum_from_id<Preset>("cont_mover"), Preset{11});
  EXPECT_EQ(enum_name(Preset{50}), "Echo Flute");
}

TEST(Preset, CategoriesAreInitBassOrKeys) {
  for (int i = 0; i < 51; ++i) {
    SCOPED_TRACE(i);
    // Two presets are in Init, one per model: index 0 and Compact Init at 16. Sub Bass at 7 is the
    // lone Bass entry, and the remaining 48 are Keys.
    const PresetCategory expected = (i == 0 || i == 16) ? PresetCategory::Init
                                    : i == 7            ? PresetCategory::Bass
                                                        : PresetCategory::Keys;
    EXPECT_EQ(Preset{static_cast<std::uint8_t>(i)}.category(), expected);
  }
  // The position in this list is the numeric value of the category, so the order matters: names[3]
  // must be the name of the value 3. Ten of the thirteen categories have no factory preset.
  const std::string_view names[] = {"Init", "Bass",       "Lead",    "Keys",  "Pluck",
                                    "Bell", "Percussion", "Strings", "Brass", "Vocal",
                                    "Pad",  "Drone",      "FX"};
  for (int c = 0; c < 13; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(display_name(static_cast<PresetCategory>(c)), names[c]);
  }
}

TEST(Preset, AnIndexOutsideTheListReadsAsInit) {
  // 50 is the last listed index, so 51 is the first one outside and 255 the highest a byte can
  // hold. Preset accepts them, and the fallback shows in what its methods return.
  for (const int index : {51, 200, 255}) {
    SCOPED_TRACE(index);
    const Preset preset{static_cast<std::uint8_t>(index)};
    expect_same_sound(preset.sound(), hand_written_init());
    EXPECT_EQ(preset.category(), PresetCategory::Init);
    EXPECT_EQ(preset.id(), "init");
    EXPECT_EQ(fmt_preset(preset), "Init");
  }
}

}  // namespace
}  // namespace sigwork
