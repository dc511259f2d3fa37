// The effect parameters of the Init sound, as the graph views' tests bind them. Test thread.
#pragma once

#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/presets/preset.hpp"

namespace faceplate::testing {

inline sigwork::FxParams init_fx_params() {
  return sigwork::FxParams(sigwork::Preset(0).sound().effects, sigwork::k_default_fx_order);
}

}  // namespace faceplate::testing
