#pragma once
// The factory presets: the index 0..50 with its id, display name and category,
// and the complete sound of each. Constant data; any thread.

#include "sigwork/params/enum_texts.hpp"
#include "sigwork/presets/preset_category.hpp"
#include "sigwork/presets/preset_sound.hpp"

namespace sigwork {

inline constexpr std::size_t k_preset_count = 51;

// Where a preset is optional, this number means none.
inline constexpr std::uint8_t k_no_preset = 255;

// One factory preset by index; 0 is "Init". Only 0..50 name a preset: the
// queries below read any other index as 0.
struct Preset {
  std::uint8_t index = 0;

  constexpr Preset() = default;
  constexpr explicit Preset(std::uint8_t preset_index) : index(preset_index) {}
  constexpr explicit operator std::uint8_t() const noexcept { return index; }

  // The complete sound: the Init sound with this preset's settings applied.
  // Fills a record from constants; never fails or allocates.
  PresetSound sound() const noexcept;
  // Init for 0 and 16, Bass for 7, Keys for every other preset.
  PresetCategory category() const noexcept;
  // The lower-case id (the variant id of the "preset" parameter).
  std::string_view id() const noexcept;

  bool operator==(const Preset&) const = default;
};

// The variant ids and display names of the "preset" parameter, in index order.
inline constexpr std::array<std::string_view, k_preset_count> k_preset_ids{
    "init",                   // 0
    "cont_garage",            // 1
    "cont_flute",             // 2
    "cont_reed",              // 3
    "cont_full",              // 4
    "cont_mellow",            // 5
    "cont_bright",            // 6
    "cont_sub",               // 7
    "cont_ballad",            // 8
    "cont_doors_riff",        // 9
    "cont_doors_lead",        // 10
    "cont_mover",             // 11
    "cont_rising_sun",        // 12
    "cont_gadda",             // 13
    "cont_believer",          // 14
    "cont_mysterians",        // 15
    "compact_init",           // 16
    "compact_surf",           // 17
    "compact_flute",          // 18
    "compact_oboe",           // 19
    "compact_trumpet",        // 20
    "compact_strings",        // 21
    "compact_booster",        // 22
    "compact_full",           // 23
    "compact_wooly",          // 24
    "compact_incense",        // 25
    "compact_church1",        // 26
    "compact_church2",        // 27
    "compact_church3",        // 28
    "compact_church4",        // 29
    "compact_strings_ens",    // 30
    "compact_new_wave",       // 31
    "compact_jazz",           // 32
    "compact_carillon",       // 33
    "compact_concert",        // 34
    "compact_planet_claire",  // 35
    "compact_double_shot",    // 36
    "cont_f71_1",             // 37
    "cont_f71_2",             // 38
    "cont_f71_3",             // 39
    "cont_f71_4",             // 40
    "cont_f71_5",             // 41
    "cont_nord_vox",          // 42
    "cont_mod_wash",          // 43
    "cont_mod_tape",          // 44
    "cont_mod_indie",         // 45
    "cont_mod_phase",         // 46
    "compact_mod_dream",      // 47
    "compact_mod_pop",        // 48
    "compact_mod_fuzz",       // 49
    "compact_mod_echo",       // 50
};
inline constexpr std::array<std::string_view, k_preset_count> k_preset_names{
    "Init",              // 0
    "Garage",            // 1
    "Flute",             // 2
    "Reed",              // 3
    "Full Organ",        // 4
    "Mellow",            // 5
    "Bright Lead",       // 6
    "Sub Bass",          // 7
    "Ballad",            // 8
    "Doors Riff",        // 9
    "Doors Lead",        // 10
    "Mover Riff",        // 11
    "Rising Sun",        // 12
    "Iron Butterfly",    // 13
    "Believer",          // 14
    "Mysterians",        // 15
    "Compact Init",      // 16
    "Surf",              // 17
    "Compact Flute",     // 18
    "Oboe",              // 19
    "Trumpet",           // 20
    "Strings",           // 21
    "Booster",           // 22
    "Compact Full",      // 23
    "Wooly",             // 24
    "Incense",           // 25
    "Church Organ 1",    // 26
    "Church Organ 2",    // 27
    "Church Organ 3",    // 28
    "Church Organ 4",    // 29
    "Strings Ensemble",  // 30
    "New Wave Organ",    // 31
    "Jazz Organ",        // 32
    "Carillon",          // 33
    "Concert Organ",     // 34
    "Planet Claire",     // 35
    "Double Shot",       // 36
    "71 Preset 1",       // 37
    "71 Preset 2",       // 38
    "71 Preset 3",       // 39
    "71 Preset 4",       // 40
    "71 Preset 5",       // 41
    "Nord Vox",          // 42
    "Wash",              // 43
    "Tape Reed",         // 44
    "Indie Pump",        // 45
    "Phase Pad",         // 46
    "Dream Strings",     // 47
    "Synthpop Oboe",     // 48
    "Fuzz Stab",         // 49
    "Echo Flute",        // 50
};

template <>
struct EnumTexts<Preset> {
  static constexpr const std::array<std::string_view, k_preset_count>& names = k_preset_names;
  static constexpr const std::array<std::string_view, k_preset_count>& ids = k_preset_ids;
};

// The display name; an index outside 0..50 reads as 0.
std::string_view fmt_preset(Preset preset) noexcept;

}  // namespace sigwork
