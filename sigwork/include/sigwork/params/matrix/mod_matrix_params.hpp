#pragma once
// The modulation matrix's parameters: two route slots, each a source, a
// destination, a signed amount, an optional second source and two switches.
// Values are the framework's atomics: readable on any thread.

#include <plugkit/bool_param.hpp>
#include <plugkit/enum_param.hpp>
#include <plugkit/float_param.hpp>

#include <array>

#include "sigwork/params/matrix/mod_enums.hpp"
#include "sigwork/params/matrix/mod_route.hpp"

namespace sigwork {

struct ModSlotParams {
  // slot_number counts from 1 and appears in the display names ("Mod 1 Src").
  ModSlotParams(int slot_number, const ModRoute& default_route);

  // The slot's current (unmodulated) values as a route; a destination outside
  // 1..25 reads as None. Editor thread.
  ModRoute route() const noexcept;

  plugkit::EnumParam src;   // ModSource
  plugkit::EnumParam dst;   // ModDestination; None turns the route off
  plugkit::FloatParam amt;  // -1..1, normalised units of the destination per unit of source
  plugkit::EnumParam via;   // ModVia
  plugkit::BoolParam flip;  // the source changes polarity
  plugkit::BoolParam byp;   // the route is ignored
};

inline constexpr std::size_t k_mod_slot_count = 2;

// Slot 1: Pedal latch to Rotary Speed at 1.0; slot 2: Mod wheel to Off at 0.5.
inline constexpr std::array<ModRoute, k_mod_slot_count> k_default_mod_routes{{
    {1.0f, ModDestination::FxRotarySpeed, ModVia::None, ModSource::PedalLatch, false, false},
    {0.5f, ModDestination::None, ModVia::None, ModSource::ModWheel, false, false},
}};

struct ModMatrixParams {
  // Both slots with their default routes. Main thread.
  ModMatrixParams();

  std::array<ModSlotParams, k_mod_slot_count> slots;
};

}  // namespace sigwork
