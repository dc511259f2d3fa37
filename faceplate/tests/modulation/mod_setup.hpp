// Both modulation slots and an effects block for the modulation tests, every route off at
// the start, with live offsets and the page state that reads them. Test thread.
#pragma once

#include "faceplate/modulation/mod_decorations.hpp"
#include "faceplate/modulation/mod_page_state.hpp"

#include <sigwork/params/fx/fx_params.hpp>
#include <sigwork/params/matrix/mod_matrix_params.hpp>
#include <sigwork/presets/preset.hpp>

#include <chrono>
#include <memory>

namespace faceplate::testing {

inline constexpr std::uint8_t k_env1 = 0;
inline constexpr std::uint8_t k_lfo1 = 2;
inline constexpr std::uint8_t k_mod_wheel = 6;
inline constexpr std::uint8_t k_cutoff_slot = 0;  // Filter Cutoff, destination 3
inline constexpr std::uint8_t k_res_slot = 1;     // Filter Resonance, destination 4
inline constexpr std::uint8_t k_cutoff = 3;
inline constexpr std::uint8_t k_res = 4;

struct ModSetup {
  ModSetup() {
    page.mod_offsets = offsets;
    matrix.slots[0].dst.set_index(0);
    fx.filter.cutoff.set_normalized_value(0.5);
    fx.filter.res.set_normalized_value(0.5);
  }
  void route(int slot, std::uint8_t source, std::uint8_t target, float amount) {
    matrix.slots[slot].src.set_index(source);
    matrix.slots[slot].dst.set_index(target);
    matrix.slots[slot].amt.set_value(amount);
  }
  ModDecorations mod() { return {&page, matrix.slots, &fx, now}; }
  Knob knob(std::uint8_t slot) {
    Knob k;
    k.param = slot == k_cutoff_slot ? fx.filter.cutoff : fx.filter.res;
    k.diameter = 36;
    return k;
  }
  Knob decorated(std::uint8_t slot) {
    Knob k = knob(slot);
    decorate_mod_knob(mod(), slot, k);
    return k;
  }

  sigwork::ModMatrixParams matrix;
  sigwork::FxParams fx{sigwork::Preset{0}.sound().effects, sigwork::k_default_fx_order};
  std::shared_ptr<LiveModOffsets> offsets = std::make_shared<LiveModOffsets>();
  ModPageState page;
  guikit::Instant now = guikit::Instant{} + std::chrono::hours(1);
};

}  // namespace faceplate::testing
