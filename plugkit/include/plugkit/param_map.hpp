// The flat list of a parameter set's parameters (string id, reference, group path) and the
// numeric ids hosts see. Built on the main thread once per instance.
#pragma once

#include "plugkit/param_ref.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plugkit {

struct ParamMapEntry {
  // Unique within the map; the key of the saved state's "params" object.
  std::string id;
  ParamRef param;
  // Empty at the top level; nested levels joined by '/', as in "Effects/Filter".
  std::string group;
};

using ParamMap = std::vector<ParamMapEntry>;

// The numeric id hosts see for a string id: 32-bit FNV-1a folded to 31 bits (VST3 reserves the
// upper half), stable across builds and versions.
std::uint32_t host_param_id(std::string_view id) noexcept;

// The first pair of ids in `map` (in map order) that are equal or share a host id; nullopt when
// every entry is distinct.
std::optional<std::pair<std::string, std::string>> find_param_id_clash(const ParamMap& map);

// The group path split at '/', empty segments dropped ("Effects/Filter" → {"Effects", "Filter"}).
std::vector<std::string> split_group_path(std::string_view group);

}  // namespace plugkit
