/*
 * Reads modulation slots into plain route values, answers questions about those routes and builds
 * the parameter writes that change slots. Queries work on the snapshot from read_mod_routes, while
 * writes need the slots themselves. Position i in the snapshot stands for slot i, so the two must
 * be passed in matching order. Nothing here applies a write; the caller gets them back.
 */
#include "faceplate/modulation/mod_routes.hpp"

#include <algorithm>
#include <numeric>

namespace faceplate {

namespace {

// Bit n stands for source id n: 0x2AC has bits 2, 3, 5, 7 and 9 set.
constexpr std::uint32_t k_bipolar_sources = 0x2AC;
constexpr std::uint8_t k_last_destination = 25;

std::uint8_t target_of(const sigwork::ModRoute& route) {
  return sigwork::to_byte(route.target);
}

std::uint8_t source_of(const sigwork::ModRoute& route) {
  return sigwork::to_byte(route.source);
}

}  // namespace

ModRoutes read_mod_routes(ModSlots slots) {
  return {slots[0].route(), slots[1].route()};
}

bool is_bipolar_source(std::uint8_t source) {
  // The count check comes first, since shifting a 32-bit value by 32 or more is undefined.
  return source < sigwork::k_mod_source_count && ((k_bipolar_sources >> source) & 1u) != 0;
}

// Flip toggles the kind of swing: a bipolar source becomes one-way, and a one-way source swings
// both ways.
bool swings_both_ways(std::uint8_t source, bool flip) {
  return is_bipolar_source(source) != flip;
}

std::pair<float, float> mod_route_range(const sigwork::ModRoute& route) {
  if (route.bypass) return {0.0f, 0.0f};
  const float lo_s = swings_both_ways(source_of(route), route.flip) ? -1.0f : 0.0f;
  const std::optional<sigwork::ModSource> via = sigwork::via_source(route.via);
  // Without a via source the factor is fixed at 1, which leaves the source's own range.
  const float lo_v = !via ? 1.0f : is_bipolar_source(sigwork::to_byte(*via)) ? -1.0f : 0.0f;
  // The extremes of the corner products of [lo_s, 1] x [lo_v, 1].
  const float low = std::min({lo_s * lo_v, lo_s, lo_v});
  const float high = std::max({lo_s * lo_v, lo_s, lo_v, 1.0f});
  // A negative amount swaps the ends, hence the final min and max. A one-way source without via
  // and with amount -0.5 has low 0 and high 1, giving the range -0.5 to 0.
  const float a = low * route.amount;
  const float b = high * route.amount;
  return {std::min(a, b), std::max(a, b)};
}

std::vector<sigwork::ParamWrite> mod_slot_writes(sigwork::ModSlotParams& slot, std::uint8_t source,
                                                 std::uint8_t target, float amount) {
  return {{slot.src, slot.src.preview_normalized(source)},
          {slot.dst, slot.dst.preview_normalized(target)},
          sigwork::float_param_write(slot.amt, amount)};
}

// Only the target is written; the slot keeps its source and amount.
sigwork::ParamWrite mod_slot_off_write(sigwork::ModSlotParams& slot) {
  return {slot.dst, slot.dst.preview_normalized(k_mod_off)};
}

std::vector<sigwork::ParamWrite> collect_pair_routes(ModSlots slots, const ModRoutes& routes,
                                                     std::uint8_t source, std::uint8_t target) {
  std::vector<sigwork::ParamWrite> writes;
  writes.reserve(4);
  for (std::size_t i = 0; i < routes.size(); ++i) {
    if (source_of(routes[i]) == source && target_of(routes[i]) == target)
      writes.push_back(mod_slot_off_write(slots[i]));
  }
  return writes;
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> first_free_mod_pair(
    std::span<const std::uint8_t> sources, const ModRoutes& routes) {
  for (const std::uint8_t source : sources) {
    // Targets start at 1, so id 0 is never proposed. If source 2 already drives target 1, the
    // first answer for it is target 2.
    for (std::uint8_t target = 1; target <= k_last_destination; ++target) {
      const bool taken = std::any_of(routes.begin(), routes.end(), [&](const auto& r) {
        return source_of(r) == source && target_of(r) == target;
      });
      if (!taken) return std::pair{source, target};
    }
  }
  return std::nullopt;
}

std::vector<SlotRoute> collect_target_routes(const ModRoutes& routes,
                                             std::span<const std::uint8_t> targets) {
  std::vector<SlotRoute> found;
  found.reserve(4);
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const std::uint8_t target = target_of(routes[i]);
    if (target == k_mod_off || std::find(targets.begin(), targets.end(), target) == targets.end())
      continue;
    // Slot numbers count from 1 here, unlike the index from first_free_slot.
    found.push_back({i + 1, routes[i].amount, target, source_of(routes[i])});
  }
  return found;
}

std::vector<sigwork::ModRoute> collect_selected_source_routes(const ModRoutes& routes,
                                                              const ModPageState& state) {
  std::vector<sigwork::ModRoute> found;
  found.reserve(4);
  for (const sigwork::ModRoute& r : routes) {
    // With no source selected every route passes, including those whose target is off.
    if (state.selected == k_no_mod_source || source_of(r) == state.selected) found.push_back(r);
  }
  return found;
}

std::vector<std::uint8_t> offered_mod_sources(const ModPageState& state) {
  if (state.offered_sources) return {state.offered_sources->begin(), state.offered_sources->end()};
  std::vector<std::uint8_t> sources(sigwork::k_mod_source_count);
  std::iota(sources.begin(), sources.end(), std::uint8_t{0});
  return sources;
}

std::optional<std::size_t> first_free_slot(const ModRoutes& routes) {
  for (std::size_t i = 0; i < routes.size(); ++i) {
    if (target_of(routes[i]) == k_mod_off) return i;
  }
  return std::nullopt;
}

}  // namespace faceplate
