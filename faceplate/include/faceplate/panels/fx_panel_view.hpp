#pragma once
// The body of the effects rack's detail panel for one effect: its live graph, the XY pad
// with an axis row above and below it, and a row with every control of the effect. Built
// anew on every view pass from the parameter values of that moment; UI thread.

#include "faceplate/panels/panel_callables.hpp"

#include <sigwork/params/fx/fx_params.hpp>

#include <optional>
#include <utility>

namespace faceplate {

// The tempo the editor shows synced rates and times for (it does not know the host's).
inline constexpr float k_display_bpm = 120.0f;

// `kind` is an EffectKind (any other value shows the Filter); the element publishes
// editor messages. `rotor` is the rotary's horn and drum position in turns, when known.
guikit::AnyElement fx_panel_view(std::uint8_t kind, sigwork::FxParams& fx, guikit::Color accent,
                                 const PanelCallables& calls,
                                 std::optional<std::pair<float, float>> rotor);

// The plain value a graph shows for `param`: the live modulated value while a route drives
// its slot, else its current value.
float shown_value(const PanelCallables& calls, const plugkit::FloatParam& param, std::uint8_t slot);

// The rate a chorus or flanger LFO runs at in the editor: the tempo division's rate at
// 120 BPM while synced, else the shown "rate".
float display_rate_hz(const PanelCallables& calls, const plugkit::FloatParam& rate,
                      const plugkit::EnumParam& sync, std::uint8_t slot);

}  // namespace faceplate
