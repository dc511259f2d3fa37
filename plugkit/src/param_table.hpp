// A plug-in instance's parameter map indexed by host id and by parameter object.
// Built on the main thread at instance creation; lookups are allocation-free on any thread.
#pragma once

#include "plugkit/param_map.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plugkit {

class ParamTable {
 public:
  explicit ParamTable(ParamMap map);

  std::size_t size() const noexcept { return map_.size(); }
  const ParamMap& map() const noexcept { return map_; }
  const ParamMapEntry& entry(std::size_t index) const noexcept { return map_[index]; }
  std::uint32_t host_id(std::size_t index) const noexcept { return host_ids_[index]; }

  // Map index of a host id, or nullopt for an id this instance does not have.
  std::optional<std::size_t> index_of(std::uint32_t host_id) const noexcept;
  std::optional<std::size_t> index_of(const Param* param) const noexcept;

 private:
  ParamMap map_;
  std::vector<std::uint32_t> host_ids_;
  // (host id, map index), sorted by host id.
  std::vector<std::pair<std::uint32_t, std::size_t>> by_host_id_;
  std::unordered_map<const Param*, std::size_t> by_param_;
};

}  // namespace plugkit
