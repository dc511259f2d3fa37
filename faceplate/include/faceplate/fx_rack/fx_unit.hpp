#pragma once
// What the rack shows of one effect unit: its "on" switch and its "mix". Editor thread.

#include <plugkit/bool_param.hpp>
#include <plugkit/float_param.hpp>
#include <sigwork/params/fx/fx_params.hpp>

#include <cstdint>

namespace faceplate {

struct FxUnit {
  plugkit::BoolParam* on = nullptr;
  plugkit::FloatParam* mix = nullptr;
};

// The unit of an EffectKind; a kind outside 0..7 gives the Filter.
FxUnit fx_unit(sigwork::FxParams& fx, std::uint8_t kind);

}  // namespace faceplate
