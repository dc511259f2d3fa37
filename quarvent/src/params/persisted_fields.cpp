/*
 * Traces the keys of persisted fields through the same nesting that the parameter structs have,
 * and logs each key a block receives. Every block here has no persisted fields of its own, so the
 * walk changes no state and its sole result is log messages. The organ level passes its keys to
 * the numbered arrays, then strips the "fx_" and "mod_" prefixes and hands the remainders to those
 * blocks. One key can be logged several times, once for each block it could belong to.
 */
#include "quarvent/params/persisted_fields.hpp"

#include <string>

#include "plugkit/log.hpp"
#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/params/matrix/mod_matrix_params.hpp"

namespace quarvent {

namespace {

// These three counts have to equal the sizes of the slider, tab and booster arrays in OrganParams.
constexpr std::size_t k_slider_count = 6;
constexpr std::size_t k_tab_count = 7;
constexpr std::size_t k_booster_count = 5;

constexpr std::string_view k_unit_prefixes[] = {"filter_", "dist_",   "chorus_", "flanger_",
                                                "delay_",  "reverb_", "eq_",     "rotary_"};

// A block that knows no key reports every key it receives.
void report_all(const plugkit::FieldMap& fields, std::string_view target) {
  for (const auto& [key, value] : fields) warn_unknown_field(target, key);
}

}  // namespace

// Selects the keys with the given affix and returns them without it: prefix "fx_" turns
// "fx_filter_on" into "filter_on", and suffix "_2" turns "slider_2" into "slider". Distinct keys
// stay distinct after losing the same affix, so no entry displaces another. The input map is left
// as it is.
plugkit::FieldMap nested_field_key_filter(const plugkit::FieldMap& fields, std::string_view affix,
                                          KeyAffix where) {
  plugkit::FieldMap out;
  for (const auto& [key, value] : fields) {
    const std::string_view k = key;
    if (where == KeyAffix::prefix && k.starts_with(affix)) {
      out.emplace(std::string(k.substr(affix.size())), value);
    } else if (where == KeyAffix::suffix && k.ends_with(affix)) {
      out.emplace(std::string(k.substr(0, k.size() - affix.size())), value);
    }
  }
  return out;
}

void warn_unknown_field(std::string_view target, std::string_view key) {
  std::string message = "Unknown serialized field name: ";
  message += key;
  message += " (this may not be accurate when using nested param structs)";
  plugkit::log(plugkit::LogLevel::trace, target, message);
}

void deserialize_array_fields(const plugkit::FieldMap& fields, std::size_t count,
                              std::string_view target) {
  // Elements are numbered from 1 in the keys, so the loop includes count.
  for (std::size_t n = 1; n <= count; ++n) {
    std::string suffix = std::to_string(n);
    // The underscore keeps element 1 from also matching "slider_11", which ends in "1" but not in
    // "_1".
    suffix.insert(suffix.begin(), '_');
    report_all(nested_field_key_filter(fields, suffix, KeyAffix::suffix), target);
  }
}

void deserialize_fx_fields(const plugkit::FieldMap& fields) {
  // Keys are logged at this level first, then again with each matching unit prefix removed:
  // "filter_on" appears whole and then as "on".
  report_all(fields, k_fx_fields_target);
  for (const std::string_view prefix : k_unit_prefixes) {
    report_all(nested_field_key_filter(fields, prefix, KeyAffix::prefix), k_fx_fields_target);
  }
  deserialize_array_fields(fields, sigwork::k_effect_kind_count, k_fx_fields_target);  // order
  deserialize_array_fields(fields, sigwork::k_effect_kind_count, k_fx_fields_target);  // pads
}

void deserialize_mod_fields(const plugkit::FieldMap& fields) {
  report_all(fields, k_mod_fields_target);
  deserialize_array_fields(fields, sigwork::k_mod_slot_count, k_mod_fields_target);
}

void deserialize_organ_fields(const plugkit::FieldMap& fields) {
  // Logging is the only effect of the walk, so without trace output all the key copying below is
  // skipped.
  if (fields.empty() || !plugkit::log_enabled(plugkit::LogLevel::trace)) return;
  report_all(fields, k_organ_fields_target);
  // The arrays are tried independently of the name before the number. "slider_6" is therefore
  // logged whole and then as "slider" for both the sliders and the tabs, but not for the boosters,
  // which stop at 5.
  deserialize_array_fields(fields, k_slider_count, k_organ_fields_target);
  deserialize_array_fields(fields, k_tab_count, k_organ_fields_target);
  deserialize_array_fields(fields, k_booster_count, k_organ_fields_target);
  // The outer prefix has to go first, because the unit prefixes are matched at the start of the
  // key.
  deserialize_fx_fields(nested_field_key_filter(fields, "fx_", KeyAffix::prefix));
  deserialize_mod_fields(nested_field_key_filter(fields, "mod_", KeyAffix::prefix));
}

}  // namespace quarvent
