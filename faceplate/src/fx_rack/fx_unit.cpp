/*
 * Maps an effect kind to its on switch and its mix parameter, so the rack can treat the effects
 * alike. The pointers refer to members of fx and are valid only as long as it is.
 */
#include "faceplate/fx_rack/fx_unit.hpp"

namespace faceplate {

FxUnit fx_unit(sigwork::FxParams& fx, std::uint8_t kind) {
  switch (static_cast<sigwork::EffectKind>(kind)) {
    case sigwork::EffectKind::Distortion:
      return {&fx.dist.on, &fx.dist.mix};
    case sigwork::EffectKind::Chorus:
      return {&fx.chorus.on, &fx.chorus.mix};
    case sigwork::EffectKind::Flanger:
      return {&fx.flanger.on, &fx.flanger.mix};
    case sigwork::EffectKind::Delay:
      return {&fx.delay.on, &fx.delay.mix};
    case sigwork::EffectKind::Reverb:
      return {&fx.reverb.on, &fx.reverb.mix};
    case sigwork::EffectKind::Eq:
      return {&fx.eq.on, &fx.eq.mix};
    case sigwork::EffectKind::Rotary:
      return {&fx.rotary.on, &fx.rotary.mix};
    // Any byte without a case above also lands here, so the pointers are never null.
    default:
      return {&fx.filter.on, &fx.filter.mix};
  }
}

}  // namespace faceplate
