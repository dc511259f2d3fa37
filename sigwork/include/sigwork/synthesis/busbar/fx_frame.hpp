#pragma once
// The per-sample effect settings with the modulation matrix applied: the live modulation
// sources, the two route slots' sums per destination, the tempo-synced rates and times and
// the resulting FxSettings handed to the effects chain. Audio thread; no allocation.

#include <array>
#include <cstddef>

#include "sigwork/dsp/smoothing.hpp"
#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/params/matrix/mod_enums.hpp"
#include "sigwork/params/matrix/mod_matrix_params.hpp"

namespace sigwork {

inline constexpr std::size_t k_mod_offset_count = 64;  // indexed by ModDestination value
using ModSourceArray = std::array<float, k_mod_source_count>;
using ModOffsetArray = std::array<float, k_mod_offset_count>;

// The controller values that feed the modulation sources.
struct ModControllers {
  float mod_wheel = 0.0f;  // 0..1
  bool pedal_down = false;
  bool pedal_latch = false;
};

// Moves the smoothed pedal (first) and pedal latch (second) one step toward 1 or 0 (a result
// within 1e-5 of the target, or not finite, takes the target) and fills the sources: Mod
// wheel, Pedal and Pedal latch carry values, every other source reads 0.
void update_mod_sources(PairSmoother& pedal, const ModControllers& controllers,
                        ModSourceArray& sources) noexcept;

// One sample of effect settings: advances every float effect parameter's smoother and each
// slot amount's smoother by one step, applies the tempo sync (tempo in BPM), sums the routes
// into `offsets` (all 64 entries rewritten) and applies them: destinations 3..25 through
// FxParams::modulated_value, Rotary Speed and Rotary Brake by switching when exactly one slot
// reaches 0.5.
FxSettings modulated_fx_settings(FxParams& fx, ModMatrixParams& mod, const ModSourceArray& sources,
                                 float tempo, ModOffsetArray& offsets) noexcept;

}  // namespace sigwork
