/*
 * Derives numeric host ids from parameter ids, finds two that collide, and splits group paths into
 * their parts.
 */
#include "plugkit/param_map.hpp"

#include <unordered_map>

namespace plugkit {

std::uint32_t host_param_id(std::string_view id) noexcept {
  constexpr std::uint32_t fnv_offset = 2166136261U;
  constexpr std::uint32_t fnv_prime = 16777619U;
  std::uint32_t hash = fnv_offset;
  for (const char c : id) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= fnv_prime;
  }
  // FNV-1a gives 32 bits; the top bit is folded into the lowest and then cleared, so the id stays
  // within 31 bits.
  return (hash ^ (hash >> 31)) & 0x7FFFFFFFU;
}

// Reports the first clash in map order, earlier id first. Two equal ids count as a clash too.
std::optional<std::pair<std::string, std::string>> find_param_id_clash(const ParamMap& map) {
  std::unordered_map<std::uint32_t, const std::string*> seen;
  for (const ParamMapEntry& entry : map) {
    const auto [it, inserted] = seen.emplace(host_param_id(entry.id), &entry.id);
    if (!inserted) return std::make_pair(*it->second, entry.id);
  }
  return std::nullopt;
}

// Empty parts are skipped: "a//b/" gives "a" and "b", and an empty path gives no parts.
std::vector<std::string> split_group_path(std::string_view group) {
  std::vector<std::string> parts;
  while (!group.empty()) {
    const std::size_t slash = group.find('/');
    const std::string_view part = group.substr(0, slash);
    if (!part.empty()) parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    group.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace plugkit
