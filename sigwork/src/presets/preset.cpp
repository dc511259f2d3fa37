/*
 * Holds the factory presets as a constant table of short rows and expands a row into a full sound
 * on request. Preset::sound() starts from the Init sound and decodes the registration of the row's
 * own model over it. It then copies vibrato, click and gain and lets the row change single effect
 * values last. The category, id and name lookups use the same index without building a sound.
 */
#include "sigwork/presets/preset.hpp"

#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/presets/registration.hpp"

namespace sigwork {
namespace {

// The effects of the Init sound, in the order of the preset text.
constexpr FxSettings init_effects() noexcept {
  // These values are the base of every preset, because a row's effect function overwrites only the
  // fields it names. Changing one here changes each preset that does not set it. It also changes
  // what the settings text reader uses for absent optional keys, since row 0 adds no effect
  // changes of its own.
  FxSettings fx;
  fx.dist_drive = 1.0f;
  fx.dist_tone = 0.5f;
  // The distortion mix starts at 0, so a row that sets other distortion fields has to raise it as
  // well. The chorus, delay and flanger mixes follow the same pattern in the table.
  fx.dist_mix = 0.0f;
  // Choices are stored as bytes, so the enum value is converted here and in the rows. The text
  // form reaches such fields through byte member pointers.
  fx.dist_shape = to_byte(DistortionShape::Soft);
  fx.dist_bias = 0.0f;
  fx.dist_low_cut = 20.0f;
  fx.dist_presence = 0.0f;
  fx.dist_xover = 150.0f;
  fx.dist_keep = 0.0f;
  fx.chorus_rate = 0.6f;
  fx.chorus_depth = 4.0f;
  fx.chorus_delay = 12.0f;
  fx.chorus_mix = 0.0f;
  // Held in a byte as a plain count, not as an enum value. The text reader limits it to 1..4, so
  // values in this file should stay in that range to survive a round trip.
  fx.chorus_voices = 2;
  fx.chorus_spread = 1.0f;
  fx.chorus_shape = to_byte(LfoShape::Sine);
  fx.chorus_phase = 90.0f;
  fx.chorus_tone = 20000.0f;
  fx.chorus_drift = 0.0f;
  fx.delay_time = 0.3f;
  fx.delay_feedback = 0.35f;
  fx.delay_mix = 0.0f;
  fx.delay_type = to_byte(DelayType::Digital);
  fx.delay_low_cut = 20.0f;
  fx.delay_high_cut = 20000.0f;
  fx.reverb_size = 0.6f;
  fx.reverb_damp = 0.5f;
  fx.reverb_width = 0.8f;
  // The one mix in Init that is not 0. A row without effect changes therefore keeps a reverb mix
  // of 0.1, and a row that wants less must say so, as row 7 does with 0.05.
  fx.reverb_mix = 0.1f;
  fx.reverb_type = to_byte(ReverbType::Room);
  fx.flanger_rate = 0.25f;
  fx.flanger_depth = 2.0f;
  fx.flanger_delay = 3.0f;
  fx.flanger_feedback = 0.5f;
  fx.flanger_mix = 0.0f;
  fx.flanger_shape = to_byte(LfoShape::Sine);
  fx.flanger_phase = 180.0f;
  fx.flanger_damp = 20000.0f;
  fx.fxfilter_mode = to_byte(FilterMode::Lowpass);
  fx.fxfilter_cutoff = 2000.0f;
  fx.fxfilter_res = 0.2f;
  fx.fxfilter_mix = 0.0f;
  fx.eq_low_cut = 20.0f;
  fx.eq_low_freq = 120.0f;
  fx.eq_low_gain = 0.0f;
  fx.eq_mid_freq = 1000.0f;
  fx.eq_mid_gain = 0.0f;
  fx.eq_mid_q = 1.0f;
  fx.eq_high_freq = 6000.0f;
  fx.eq_high_gain = 0.0f;
  fx.eq_high_cut = 20000.0f;
  fx.eq_mix = 0.0f;
  fx.rotary_speed = to_byte(RotarySpeed::Slow);
  fx.rotary_brake = false;
  fx.rotary_distance = 0.6f;
  fx.rotary_spread = 120.0f;
  fx.rotary_balance = 0.0f;
  fx.rotary_mix = 0.0f;
  return fx;
}

// One factory preset as written: its model's registration in the notation of
// registration.hpp (the other model's fields keep the Init values), the
// vibrato switches (fast and heavy act on Compact sounds only), key click,
// gain and the effect values that differ from Init.
struct PresetRow {
  // Used for listing and filtering through Preset::category(). It is not copied into the sound.
  PresetCategory category;
  // Decides which of the registration fields below are read, so it must agree with the strings
  // that are filled in.
  OrganModel model;
  // Empty in the Compact rows, where it is never decoded. The slider then keeps the Init setting.
  std::string_view footage;       // Continental sounds
  std::string_view voice_tabs;    // Compact sounds
  std::string_view booster_tabs;  // Compact sounds
  // Continental rows also carry a value because the aggregate is filled by position, but
  // Preset::sound() ignores it there.
  BassLevel bass;                 // Compact sounds
  // Copied for both models, unlike the two switches after it, which are read for Compact rows
  // only.
  bool vibrato;
  bool vibrato_fast;
  bool vibrato_heavy;
  float click;
  float gain_db;
  // Called with effects that already hold the Init values, so it lists differences and not a full
  // set. A plain function pointer is enough because the lambdas capture nothing, and it lets the
  // table be constexpr.
  void (*effects)(FxSettings&);  // nullptr: Init's effects
};

// Index order; the ids and names stand in k_preset_ids and k_preset_names.
constexpr std::array<PresetRow, k_preset_count> k_rows{{
    // 0 init: "Init"
    {PresetCategory::Init, OrganModel::Continental, "080008", "", "", BassLevel::F,
     false, false, false, 0.4f, 0.0f,
     nullptr},
    // 1 cont_garage: "Garage"
    {PresetCategory::Keys, OrganModel::Continental, "088408", "", "", BassLevel::F,
     true, false, false, 0.6f, -6.4f,
     nullptr},
    // 2 cont_flute: "Flute"
    {PresetCategory::Keys, OrganModel::Continental, "084030", "", "", BassLevel::F,
     false, false, false, 0.3f, -5.5f,
     [](FxSettings& fx) {
       // Raises the reverb mix from 0.1 to 0.15. Size, damping, width and type are not named, so
       // they stay at 0.6, 0.5, 0.8 and Room.
       fx.reverb_mix = 0.15f;
     }},
    // 3 cont_reed: "Reed"
    {PresetCategory::Keys, OrganModel::Continental, "080008", "", "", BassLevel::F,
     true, false, false, 0.4f, 0.0f,
     nullptr},
    // 4 cont_full: "Full Organ"
    {PresetCategory::Keys, OrganModel::Continental, "555543", "", "", BassLevel::F,
     false, false, false, 0.4f, -8.8f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.15f;
     }},
    // 5 cont_mellow: "Mellow"
    {PresetCategory::Keys, OrganModel::Continental, "880030", "", "", BassLevel::F,
     true, false, false, 0.25f, -7.8f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.2f;
     }},
    // 6 cont_bright: "Bright Lead"
    {PresetCategory::Keys, OrganModel::Continental, "088808", "", "", BassLevel::F,
     false, false, false, 0.7f, -8.3f,
     nullptr},
    // 7 cont_sub: "Sub Bass"
    {PresetCategory::Bass, OrganModel::Continental, "880038", "", "", BassLevel::F,
     false, false, false, 0.4f, -11.5f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.05f;
     }},
    // 8 cont_ballad: "Ballad"
    {PresetCategory::Keys, OrganModel::Continental, "086030", "", "", BassLevel::F,
     true, false, false, 0.2f, -5.1f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.3f;
     }},
    // 9 cont_doors_riff: "Doors Riff"
    {PresetCategory::Keys, OrganModel::Continental, "088408", "", "", BassLevel::F,
     false, false, false, 0.6f, -6.5f,
     [](FxSettings& fx) {
       // Drive goes from 1 to 2.5 and tone from 0.5 to 0.55, while the shape stays Soft because it
       // is not named. The reverb mix is lowered from 0.1 to 0.08.
       fx.dist_drive = 2.5f;
       fx.dist_tone = 0.55f;
       fx.dist_mix = 0.25f;
       fx.reverb_mix = 0.08f;
     }},
    // 10 cont_doors_lead: "Doors Lead"
    {PresetCategory::Keys, OrganModel::Continental, "080808", "", "", BassLevel::F,
     true, false, false, 0.5f, -5.2f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.12f;
     }},
    // 11 cont_mover: "Mover Riff"
    {PresetCategory::Keys, OrganModel::Continental, "088008", "", "", BassLevel::F,
     true, false, false, 0.55f, -5.4f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.06f;
     }},
    // 12 cont_rising_sun: "Rising Sun"
    {PresetCategory::Keys, OrganModel::Continental, "488488", "", "", BassLevel::F,
     false, false, false, 0.3f, -17.0f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.2f;
     }},
    // 13 cont_gadda: "Iron Butterfly"
    {PresetCategory::Keys, OrganModel::Continental, "888308", "", "", BassLevel::F,
     true, false, false, 0.5f, -6.7f,
     [](FxSettings& fx) {
       // Only drive and mix change here, so tone stays at 0.5, the shape stays Soft and the reverb
       // mix stays at 0.1.
       fx.dist_drive = 6.0f;
       fx.dist_mix = 0.5f;
     }},
    // 14 cont_believer: "Believer"
    {PresetCategory::Keys, OrganModel::Continental, "088008", "", "", BassLevel::F,
     false, false, false, 0.5f, -5.3f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.08f;
     }},
    // 15 cont_mysterians: "Mysterians"
    {PresetCategory::Keys, OrganModel::Continental, "088608", "", "", BassLevel::F,
     true, false, false, 0.65f, -7.7f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.05f;
     }},
    // 16 compact_init: "Compact Init"
    {PresetCategory::Init, OrganModel::Compact, "", ".1.1...", "00000", BassLevel::F,
     false, false, false, 0.4f, -11.2f,
     nullptr},
    // 17 compact_surf: "Surf"
    {PresetCategory::Keys, OrganModel::Compact, "", ".1...1.", "00000", BassLevel::F,
     true, true, false, 0.3f, -8.2f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.15f;
     }},
    // 18 compact_flute: "Compact Flute"
    {PresetCategory::Keys, OrganModel::Compact, "", ".1..1..", "00000", BassLevel::F,
     false, false, false, 0.3f, -7.9f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.2f;
     }},
    // 19 compact_oboe: "Oboe"
    {PresetCategory::Keys, OrganModel::Compact, "", "..1....", "00000", BassLevel::F,
     true, false, false, 0.5f, -8.3f,
     nullptr},
    // 20 compact_trumpet: "Trumpet"
    {PresetCategory::Keys, OrganModel::Compact, "", "...1...", "00000", BassLevel::F,
     false, false, false, 0.5f, -9.2f,
     nullptr},
    // 21 compact_strings: "Strings"
    {PresetCategory::Keys, OrganModel::Compact, "", "....1.1", "00000", BassLevel::F,
     true, false, false, 0.2f, -9.4f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.25f;
     }},
    // 22 compact_booster: "Booster"
    {PresetCategory::Keys, OrganModel::Compact, "", ".......", "01101", BassLevel::F,
     false, false, false, 0.6f, -8.3f,
     nullptr},
    // 23 compact_full: "Compact Full"
    {PresetCategory::Keys, OrganModel::Compact, "", "1.1.1.1", "00000", BassLevel::F,
     false, false, false, 0.4f, -10.9f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.15f;
     }},
    // 24 compact_wooly: "Wooly"
    {PresetCategory::Keys, OrganModel::Compact, "", "..1.1..", "00000", BassLevel::Mf,
     false, false, false, 0.65f, -6.6f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.05f;
     }},
    // 25 compact_incense: "Incense"
    {PresetCategory::Keys, OrganModel::Compact, "", ".1.1...", "00000", BassLevel::F,
     true, true, false, 0.55f, -11.2f,
     nullptr},
    // 26 compact_church1: "Church Organ 1"
    {PresetCategory::Keys, OrganModel::Compact, "", "1...1..", "00000", BassLevel::F,
     false, false, false, 0.3f, -7.6f,
     [](FxSettings& fx) {
       // Rows 26 to 29 share their click, vibrato and effect values and differ in voice tabs and
       // gain. A change to the common reverb mix of 0.3 has to be made in all four.
       fx.reverb_mix = 0.3f;
     }},
    // 27 compact_church2: "Church Organ 2"
    {PresetCategory::Keys, OrganModel::Compact, "", "1....1.", "00000", BassLevel::F,
     false, false, false, 0.3f, -7.6f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.3f;
     }},
    // 28 compact_church3: "Church Organ 3"
    {PresetCategory::Keys, OrganModel::Compact, "", "1...11.", "00000", BassLevel::F,
     false, false, false, 0.3f, -8.5f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.3f;
     }},
    // 29 compact_church4: "Church Organ 4"
    {PresetCategory::Keys, OrganModel::Compact, "", ".....1.", "00000", BassLevel::F,
     false, false, false, 0.3f, -7.6f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.3f;
     }},
    // 30 compact_strings_ens: "Strings Ensemble"
    {PresetCategory::Keys, OrganModel::Compact, "", ".1..1.1", "00000", BassLevel::F,
     true, false, false, 0.2f, -11.6f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.25f;
     }},
    // 31 compact_new_wave: "New Wave Organ"
    {PresetCategory::Keys, OrganModel::Compact, "", ".......", "11101", BassLevel::F,
     false, false, false, 0.5f, -10.3f,
     [](FxSettings& fx) {
       fx.dist_drive = 4.0f;
       fx.dist_mix = 0.4f;
     }},
    // 32 compact_jazz: "Jazz Organ"
    {PresetCategory::Keys, OrganModel::Compact, "", ".......", "10101", BassLevel::F,
     false, false, false, 0.5f, -8.3f,
     nullptr},
    // 33 compact_carillon: "Carillon"
    {PresetCategory::Keys, OrganModel::Compact, "", ".......", "00101", BassLevel::F,
     false, false, false, 0.4f, -6.7f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.5f;
     }},
    // 34 compact_concert: "Concert Organ"
    {PresetCategory::Keys, OrganModel::Compact, "", ".......", "11101", BassLevel::F,
     true, true, true, 0.3f, -7.9f,
     [](FxSettings& fx) {
       // The one row with all three vibrato switches on. Its booster tabs equal those of row 31,
       // so the two differ in vibrato, click, gain and effects.
       fx.reverb_mix = 0.3f;
     }},
    // 35 compact_planet_claire: "Planet Claire"
    {PresetCategory::Keys, OrganModel::Compact, "", "..1..1.", "00000", BassLevel::F,
     true, true, false, 0.5f, -8.7f,
     nullptr},
    // 36 compact_double_shot: "Double Shot"
    {PresetCategory::Keys, OrganModel::Compact, "", "...11..", "00000", BassLevel::F,
     false, false, false, 0.55f, -12.7f,
     [](FxSettings& fx) {
       fx.reverb_mix = 0.08f;
     }},
    // 37 cont_f71_1: "71 Preset 1"
    {PresetCategory::Keys, OrganModel::Continental, "808044", "", "", BassLevel::F,
     false, false, false, 0.5f, -9.5f,
     nullptr},
    // 38 cont_f71_2: "71 Preset 2"
    {PresetCategory::Keys, OrganModel::Continental, "800844", "", "", BassLevel::F,
     false, false, false, 0.5f, -8.3f,
     nullptr},
    // 39 cont_f71_3: "71 Preset 3"
    {PresetCategory::Keys, OrganModel::Continental, "088044", "", "", BassLevel::F,
     false, false, false, 0.5f, -10.6f,
     nullptr},
    // 40 cont_f71_4: "71 Preset 4"
    {PresetCategory::Keys, OrganModel::Continental, "843144", "", "", BassLevel::F,
     false, false, false, 0.5f, -10.1f,
     nullptr},
    // 41 cont_f71_5: "71 Preset 5"
    {PresetCategory::Keys, OrganModel::Continental, "134844", "", "", BassLevel::F,
     false, false, false, 0.5f, -5.2f,
     nullptr},
    // 42 cont_nord_vox: "Nord Vox"
    {PresetCategory::Keys, OrganModel::Continental, "048208", "", "", BassLevel::F,
     true, false, false, 0.5f, -4.1f,
     nullptr},
    // 43 cont_mod_wash: "Wash"
    {PresetCategory::Keys, OrganModel::Continental, "088408", "", "", BassLevel::F,
     true, false, false, 0.2f, 2.5f,
     [](FxSettings& fx) {
       fx.chorus_depth = 6.0f;
       fx.chorus_mix = 0.5f;
       // Raises the count from 2 to 3, within the 1..4 that the text reader keeps. Rate, delay and
       // spread of the chorus stay at 0.6, 12 and 1.
       fx.chorus_voices = 3;
       fx.delay_time = 0.45f;
       fx.delay_feedback = 0.55f;
       fx.delay_mix = 0.3f;
       fx.delay_type = to_byte(DelayType::PingPong);
       fx.reverb_size = 0.9f;
       fx.reverb_mix = 0.5f;
       fx.reverb_type = to_byte(ReverbType::Hall);
     }},
    // 44 cont_mod_tape: "Tape Reed"
    {PresetCategory::Keys, OrganModel::Continental, "084008", "", "", BassLevel::F,
     false, false, false, 0.3f, 2.2f,
     [](FxSettings& fx) {
       fx.chorus_mix = 0.25f;
       // Lowers the chorus tone from 20000 to 5000. The delay's high cut below comes down from
       // 20000 to 4000 in the same way, while its low cut stays at 20.
       fx.chorus_tone = 5000.0f;
       fx.chorus_drift = 0.4f;
       fx.delay_time = 0.28f;
       fx.delay_feedback = 0.45f;
       fx.delay_mix = 0.35f;
       fx.delay_type = to_byte(DelayType::Tape);
       fx.delay_high_cut = 4000.0f;
       fx.reverb_mix = 0.2f;
       fx.reverb_type = to_byte(ReverbType::Plate);
     }},
    // 45 cont_mod_indie: "Indie Pump"
    {PresetCategory::Keys, OrganModel::Continental, "088008", "", "", BassLevel::F,
     false, false, false, 0.6f, -2.9f,
     [](FxSettings& fx) {
       fx.dist_drive = 3.0f;
       fx.dist_tone = 0.6f;
       fx.dist_mix = 0.35f;
       fx.dist_shape = to_byte(DistortionShape::Hard);
       fx.delay_time = 0.375f;
       // The feedback is not named in this row, so the delay runs with Init's 0.35.
       fx.delay_mix = 0.2f;
       fx.delay_type = to_byte(DelayType::PingPong);
       fx.reverb_mix = 0.2f;
       fx.reverb_type = to_byte(ReverbType::Plate);
     }},
    // 46 cont_mod_phase: "Phase Pad"
    {PresetCategory::Keys, OrganModel::Continental, "880348", "", "", BassLevel::F,
     true, false, false, 0.2f, -8.2f,
     [](FxSettings& fx) {
       fx.chorus_mix = 0.3f;
       fx.reverb_size = 0.8f;
       fx.reverb_mix = 0.35f;
       fx.reverb_type = to_byte(ReverbType::Hall);
       // Rate drops from 0.25 to 0.12, while depth rises from 2 to 3 and feedback from 0.5 to 0.6.
       // Flanger delay, shape and phase stay at 3, Sine and 180.
       fx.flanger_rate = 0.12f;
       fx.flanger_depth = 3.0f;
       fx.flanger_feedback = 0.6f;
       fx.flanger_mix = 0.5f;
     }},
    // 47 compact_mod_dream: "Dream Strings"
    {PresetCategory::Keys, OrganModel::Compact, "", ".1..1.1", "00000", BassLevel::F,
     true, false, true, 0.15f, -8.3f,
     [](FxSettings& fx) {
       // The registration equals that of row 30. The rows differ in the heavy switch, click, gain
       // and effects, so a change to the tabs of one does not carry over to the other.
       fx.chorus_depth = 5.0f;
       fx.chorus_mix = 0.5f;
       fx.chorus_voices = 3;
       fx.reverb_size = 0.9f;
       fx.reverb_mix = 0.5f;
       fx.reverb_type = to_byte(ReverbType::Hall);
     }},
    // 48 compact_mod_pop: "Synthpop Oboe"
    {PresetCategory::Keys, OrganModel::Compact, "", "..1....", "00000", BassLevel::F,
     false, false, false, 0.4f, -5.6f,
     [](FxSettings& fx) {
       fx.chorus_mix = 0.4f;
       // The one row that leaves the Sine shape for the chorus. Its depth of 4 and its two voices
       // still come from Init.
       fx.chorus_shape = to_byte(LfoShape::Triangle);
       fx.delay_time = 0.25f;
       fx.delay_feedback = 0.4f;
       fx.delay_mix = 0.25f;
       fx.delay_type = to_byte(DelayType::PingPong);
       fx.reverb_mix = 0.2f;
       fx.reverb_type = to_byte(ReverbType::Plate);
     }},
    // 49 compact_mod_fuzz: "Fuzz Stab"
    {PresetCategory::Keys, OrganModel::Compact, "", "...1...", "00000", BassLevel::F,
     false, false, false, 0.6f, -10.2f,
     [](FxSettings& fx) {
       fx.dist_drive = 8.0f;
       fx.dist_tone = 0.55f;
       fx.dist_mix = 0.7f;
       fx.dist_shape = to_byte(DistortionShape::Fold);
       // No other row sets this field, so it is 0 in the rest of the table.
       fx.dist_keep = 0.3f;
     }},
    // 50 compact_mod_echo: "Echo Flute"
    {PresetCategory::Keys, OrganModel::Compact, "", ".1..1..", "00000", BassLevel::F,
     true, false, false, 0.25f, -5.1f,
     [](FxSettings& fx) {
       fx.delay_time = 0.5f;
       fx.delay_feedback = 0.6f;
       fx.delay_mix = 0.4f;
       fx.delay_type = to_byte(DelayType::Bbd);
       // Lowers the high cut from 20000 to 3500. The repeats come from a feedback of 0.6 in place
       // of Init's 0.35.
       fx.delay_high_cut = 3500.0f;
       fx.reverb_mix = 0.25f;
       fx.reverb_type = to_byte(ReverbType::Hall);
     }},
}};

constexpr PresetSound init_sound() noexcept {
  // Fills the registrations of both models, because Preset::sound() replaces only one of them. A
  // Compact row thus keeps the slider decoded from "080008", and a Continental row keeps the tabs
  // decoded from ".1.1..." and "00000".
  PresetSound sound;
  sound.slider = decode_footage_digits("080008");
  sound.click = 0.4f;
  sound.gain_db = 0.0f;
  sound.effects = init_effects();
  sound.tab = decode_voice_tabs(".1.1...");
  sound.mtb = decode_booster_tabs("00000");
  sound.vibrato_fast = false;
  sound.vibrato_heavy = false;
  sound.bass_level = BassLevel::F;
  // Model, vibrato, click and gain are overwritten from the row for every preset, so their values
  // here do not show in the result of Preset::sound(). For row 0 they match the table.
  sound.model = OrganModel::Continental;
  sound.vibrato = false;
  return sound;
}

// Every table lookup passes through here, so an index past the end reads row 0 instead of memory
// outside the array. For example, 50 stays 50, while 255, the browser's mark for no preset, gives
// Init.
constexpr std::size_t row_index(Preset preset) noexcept {
  return preset.index < k_preset_count ? preset.index : 0;
}

}  // namespace

// Each call builds a new sound and returns it by value, so callers can change their copy without
// touching the table.
PresetSound Preset::sound() const noexcept {
  const PresetRow& row = k_rows[row_index(*this)];
  PresetSound sound = init_sound();
  sound.model = row.model;
  // Only the strings of the row's own model are decoded. Those of the other model are empty in the
  // table and must not replace the Init registration.
  if (row.model == OrganModel::Continental) {
    sound.slider = decode_footage_digits(row.footage);
  } else {
    sound.tab = decode_voice_tabs(row.voice_tabs);
    sound.mtb = decode_booster_tabs(row.booster_tabs);
    sound.bass_level = row.bass;
    sound.vibrato_fast = row.vibrato_fast;
    sound.vibrato_heavy = row.vibrato_heavy;
  }
  sound.vibrato = row.vibrato;
  sound.click = row.click;
  sound.gain_db = row.gain_db;
  // Has to run after init_sound() has filled the effects, since the function changes single fields
  // only. For row 2 the result has a reverb mix of 0.15 and Init's value in every other effect
  // field.
  if (row.effects != nullptr) row.effects(sound.effects);
  return sound;
}

PresetCategory Preset::category() const noexcept {
  return k_rows[row_index(*this)].category;
}

std::string_view Preset::id() const noexcept {
  // The ids stand in a separate array in the same order as the rows. Moving a row without moving
  // its id and name would attach them to another sound.
  return k_preset_ids[row_index(*this)];
}

std::string_view fmt_preset(Preset preset) noexcept {
  // This name is also part of the text that the preset browser searches, so renaming a preset
  // changes which searches find it.
  return k_preset_names[row_index(preset)];
}

}  // namespace sigwork
