#pragma once
// The effects chain order: the default order and the normalisation of the
// eight "FX Slot" values into eight distinct kinds. Pure; any thread.

#include <array>
#include <cstdint>
#include <span>

#include "sigwork/params/fx/fx_enums.hpp"

namespace sigwork {

using FxOrder = std::array<EffectKind, k_effect_kind_count>;

// Filter, Distortion, EQ, Chorus, Flanger, Delay, Rotary, Reverb.
inline constexpr FxOrder k_default_fx_order{
    EffectKind::Filter,  EffectKind::Distortion, EffectKind::Eq,     EffectKind::Chorus,
    EffectKind::Flanger, EffectKind::Delay,      EffectKind::Rotary, EffectKind::Reverb};

// Slot values in slot order (a value 1..8 names kind value - 1) into an order:
// each named kind once, at its first slot, the kinds no slot names appended in
// ascending order. Any other value, and any slot past the eighth, is skipped,
// so the result always holds the eight kinds once each.
constexpr FxOrder normalize_fx_order(std::span<const std::int32_t> slot_values) noexcept {
  FxOrder order{};
  std::array<bool, k_effect_kind_count> placed{};
  std::size_t count = 0;
  for (const std::int32_t value : slot_values) {
    if (count == order.size()) break;
    if (value < 1 || value > static_cast<std::int32_t>(k_effect_kind_count)) continue;
    const auto kind = static_cast<std::size_t>(value - 1);
    if (placed[kind]) continue;
    placed[kind] = true;
    order[count++] = static_cast<EffectKind>(kind);
  }
  for (std::size_t kind = 0; kind < k_effect_kind_count; ++kind) {
    if (!placed[kind]) order[count++] = static_cast<EffectKind>(kind);
  }
  return order;
}

}  // namespace sigwork
