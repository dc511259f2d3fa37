#pragma once
// A sound as a list of parameter writes: what applying a preset or pasting a sound
// does to the parameters, whether the parameters still equal a sound (the modified
// mark), and the application of a list through the framework's GUI context. Editor thread.

#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/params/matrix/mod_route.hpp"
#include "sigwork/params/param_write.hpp"
#include "sigwork/presets/preset_sound.hpp"
#include "sigwork/presets/sound_params.hpp"

#include <plugkit/gui_context.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace sigwork {

// The writes of a sound, in this order: model; the sound's own registration (Compact:
// tabs, boosters, vibrato fast and heavy, bass level; Continental: the six sliders);
// vibrato, click, gain (10^(dB / 20) above -100 dB, else 0); the effects snapshot with
// the enables that the current modulation routes ask for; last `preset` unless it is
// 255. 89 writes for a Continental preset, 98 for a Compact one, one fewer for a paste.
std::vector<ParamWrite> param_writes(const PresetSound& sound, const SoundParams& params,
                                     std::uint8_t preset);

// The 78 effect writes: the 58 settings in text order, the eight "On" switches in
// EffectKind order (a unit is on when its mix is above 0 or a route targets one of its
// parameters; the rotary only by its mix), then the 12 writes of what no sound stores.
std::vector<ParamWrite> fx_snapshot_param_writes(FxParams& fx, const FxSettings& settings,
                                                 const std::array<ModRoute, 2>& routes);

// True when a parameter's current normalised value (without host modulation) differs
// by more than 1e-4 from what the list would give it, integers and enumerations
// snapped to whole steps. NaN on either side counts as no difference.
bool param_writes_differ(const std::vector<ParamWrite>& writes);

// The preset bar's modified mark: whether the parameters differ from the sound of the
// current "preset" value (a value outside 1..50 counts as Init), asked on every tick.
bool preset_is_modified(const SoundParams& params);

// Applies each write in list order as one gesture: begin, set normalised, end. A write
// whose value is not finite (a pasted nan) is dropped, so the parameter keeps its value.
void apply_param_writes(plugkit::GuiContext& context, std::vector<ParamWrite> writes);

}  // namespace sigwork
