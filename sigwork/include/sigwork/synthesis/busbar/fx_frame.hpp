#pragma once
// The per-sample effect settings with the modulation matrix applied: the live modulation
// sources, the two route slots' sums per destination, the tempo-synced rates and times and
// the resulting FxSettings handed to the effects chain. Audio thread; no allocation.

#include <array>
#include <cstddef>
#include <cstdint>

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
// Whether update_mod_sources would leave the pedals where they are: both at their targets.
bool pedals_settled(const PairSmoother& pedal, const ModControllers& controllers) noexcept;

// One sample of effect settings: advances every float effect parameter's smoother and each
// slot amount's smoother by one step, applies the tempo sync (tempo in BPM), sums the routes
// into `offsets` (all 64 entries rewritten) and applies them: destinations 3..25 through
// FxParams::modulated_value, Rotary Speed and Rotary Brake by switching when exactly one slot
// reaches 0.5.
FxSettings modulated_fx_settings(FxParams& fx, ModMatrixParams& mod, const ModSourceArray& sources,
                                 float tempo, ModOffsetArray& offsets) noexcept;

// The effect settings of the last sample that recorded_fx_settings computed, with what they
// were computed from. Audio thread only.
struct FxFrameRecord {
  FxSettings settings;
  ModSourceArray sources{};
  std::uint32_t tempo_bits = 0;
  std::uint32_t smoothed_changes = 0;  // fx.smoothed_changes
  std::uint32_t param_changes = 0;
  bool valid = false;          // recorded, and every smoother stood settled after that sample
  std::uint32_t rebuilds = 0;  // samples that worked the settings out anew (wrapping)
};

// modulated_fx_settings, or the recorded settings when nothing it reads can have moved since
// the recorded sample: param_changes (the change count of every effect and modulation
// parameter not counted in fx.smoothed_changes, loaded in acquire order) and
// fx.smoothed_changes stand, every smoother was settled, and the sources and the tempo are the
// same bit for bit. `offsets` then keep the recorded sample's sums. Returns record.settings.
const FxSettings& recorded_fx_settings(FxFrameRecord& record, std::uint32_t param_changes,
                                       FxParams& fx, ModMatrixParams& mod,
                                       const ModSourceArray& sources, float tempo,
                                       ModOffsetArray& offsets) noexcept;

}  // namespace sigwork
