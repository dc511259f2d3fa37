#pragma once
// One modulation slot's route as the editor and preset application see it:
// a plain copy of the slot's current values. Editor thread.

#include "sigwork/params/matrix/mod_enums.hpp"

namespace sigwork {

struct ModRoute {
  float amount = 0.0f;  // normalised units of the destination per unit of source, -1..1
  ModDestination target = ModDestination::None;
  ModVia via = ModVia::None;
  ModSource source = ModSource::Env1;
  bool flip = false;
  bool bypass = false;

  bool operator==(const ModRoute&) const = default;
};

}  // namespace sigwork
