#pragma once
// Reading and writing modulation routes: the two slots as routes, the span one route adds
// to its target, the writes that set up or switch off a route, and the lists the page and
// the decorations select from them. Editor (UI) thread; slot values are read at each call.

#include "faceplate/modulation/mod_page_state.hpp"

#include <sigwork/params/matrix/mod_matrix_params.hpp>
#include <sigwork/params/param_write.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace faceplate {

using ModSlots = std::span<sigwork::ModSlotParams, sigwork::k_mod_slot_count>;
// Slot 1 first.
using ModRoutes = std::array<sigwork::ModRoute, sigwork::k_mod_slot_count>;

// A route aimed at one of the listed targets; slot numbers count from 1.
struct SlotRoute {
  std::uint64_t slot = 1;
  float amount = 0.0f;
  std::uint8_t target = 0;  // ModDestination id
  std::uint8_t source = 0;  // ModSource
};

inline constexpr std::uint8_t k_no_mod_source = 255;
inline constexpr std::uint8_t k_mod_off = 0;  // the destination that turns a route off

ModRoutes read_mod_routes(ModSlots slots);

// LFO 1, LFO 2, Key track, Pitch bend and Random swing both ways; the others one way.
bool is_bipolar_source(std::uint8_t source);
// Whether the route's source, after its flip, swings both ways.
bool swings_both_ways(std::uint8_t source, bool flip);

// The normalised span (min, max) the route adds to its target: the source's span (after
// flip) times the via source's, times the amount; (0, 0) when bypassed.
std::pair<float, float> mod_route_range(const sigwork::ModRoute& route);

// Three writes for `slot`, in this order: "src" = source, "dst" = target, "amt" = amount
// (plain, -1..1).
std::vector<sigwork::ParamWrite> mod_slot_writes(sigwork::ModSlotParams& slot, std::uint8_t source,
                                                 std::uint8_t target, float amount);
// The write that switches the slot's route off (its destination to Off).
sigwork::ParamWrite mod_slot_off_write(sigwork::ModSlotParams& slot);

// One off write for each slot whose route is exactly (source, target).
std::vector<sigwork::ParamWrite> collect_pair_routes(ModSlots slots, const ModRoutes& routes,
                                                     std::uint8_t source, std::uint8_t target);

// The first (source, target 1..25), sources in list order, that neither slot routes.
std::optional<std::pair<std::uint8_t, std::uint8_t>> first_free_mod_pair(
    std::span<const std::uint8_t> sources, const ModRoutes& routes);

// The routes, in slot order, whose target is not Off and is one of `targets`.
std::vector<SlotRoute> collect_target_routes(const ModRoutes& routes,
                                             std::span<const std::uint8_t> targets);

// The routes of the selected source, or all routes when none is selected, in slot order.
std::vector<sigwork::ModRoute> collect_selected_source_routes(const ModRoutes& routes,
                                                              const ModPageState& state);

// The sources the page offers: its list, or all 13 in order when it has none.
std::vector<std::uint8_t> offered_mod_sources(const ModPageState& state);

// The slot index (0 or 1) of the first slot whose route is off.
std::optional<std::size_t> first_free_slot(const ModRoutes& routes);

}  // namespace faceplate
