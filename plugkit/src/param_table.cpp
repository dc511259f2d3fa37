/*
 * Builds the lookup tables once from the map: a sorted list searched by host id and a hash table
 * searched by parameter address. Both yield an index into the map, which must keep its order for
 * them to stay valid.
 */
#include "param_table.hpp"

#include "plugkit/log.hpp"

#include <algorithm>

namespace plugkit {

ParamTable::ParamTable(ParamMap map) : map_(std::move(map)) {
  host_ids_.reserve(map_.size());
  by_host_id_.reserve(map_.size());
  for (std::size_t i = 0; i < map_.size(); ++i) {
    host_ids_.push_back(host_param_id(map_[i].id));
    by_host_id_.emplace_back(host_ids_.back(), i);
    by_param_.emplace(map_[i].param.get(), i);
  }
  // The stable sort keeps parameters with equal host ids in map order, so the binary search in
  // index_of() finds the earlier one.
  std::stable_sort(by_host_id_.begin(), by_host_id_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (const auto clash = find_param_id_clash(map_)) {
    log(LogLevel::error, "plugkit::params",
        "parameter ids \"" + clash->first + "\" and \"" + clash->second +
            "\" share a host id; the second cannot be reached by the host");
  }
}

std::optional<std::size_t> ParamTable::index_of(std::uint32_t host_id) const noexcept {
  const auto it =
      std::lower_bound(by_host_id_.begin(), by_host_id_.end(), host_id,
                       [](const auto& item, std::uint32_t id) { return item.first < id; });
  // The search stops at the first id not below the one asked for, which may be a different id.
  if (it == by_host_id_.end() || it->first != host_id) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> ParamTable::index_of(const Param* param) const noexcept {
  const auto it = by_param_.find(param);
  if (it == by_param_.end()) return std::nullopt;
  return it->second;
}

}  // namespace plugkit
