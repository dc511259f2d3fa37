#pragma once
// Restoring the parameter set's persisted fields: no block stores one, so each stored key
// is reported (trace log) by every level of the tree it reaches. Main thread (state load).

#include <cstddef>
#include <string_view>

#include "plugkit/params.hpp"

namespace quarvent {

// Log targets of the reports, by the block that makes them.
inline constexpr std::string_view k_organ_fields_target = "quarvent::params";
inline constexpr std::string_view k_fx_fields_target = "sigwork::params::fx";
inline constexpr std::string_view k_mod_fields_target = "sigwork::params::matrix";

enum class KeyAffix { prefix, suffix };

// The entries whose key begins (or ends) with `affix`, with it removed and the value
// copied; a key equal to the affix becomes the empty key.
plugkit::FieldMap nested_field_key_filter(const plugkit::FieldMap& fields, std::string_view affix,
                                          KeyAffix where);

// One trace record "Unknown serialized field name: {key} (...)" under `target`.
void warn_unknown_field(std::string_view target, std::string_view key);

// For elements n = 1..count: the entries ending in "_n", suffix removed, each reported
// by that element.
void deserialize_array_fields(const plugkit::FieldMap& fields, std::size_t count,
                              std::string_view target);

// The effects block and the modulation block, with keys local to each.
void deserialize_fx_fields(const plugkit::FieldMap& fields);
void deserialize_mod_fields(const plugkit::FieldMap& fields);

// The whole tree from the root. Nothing happens when the log takes no trace records.
void deserialize_organ_fields(const plugkit::FieldMap& fields);

}  // namespace quarvent
