#pragma once
// The per-sample snapshots the organ engine renders from, read off the parameter set: the tone
// generator's settings and the active model's voicing. Audio thread (atomic parameter reads,
// no allocation).

#include "quarvent/params/organ_params.hpp"
#include "sigwork/synthesis/busbar/model_voicing.hpp"

namespace quarvent {

// Pulse, octave tone and vibrato of the model that "model" names (Continental: "pulse",
// "oct_tone", "vib_rate", "vib_depth"; Compact: "c_pulse", no key-tracked low pass, 5.9 or
// 4.9 Hz by "vib_fast" and 17.6 or 8.8 cents by "vib_heavy"), the "tuning" reference and the
// expression.
sigwork::ToneSettings build_tone_settings(const OrganParams& params, float expression) noexcept;

// Makes `voicing` the Compact voicing when "model" is Compact, else the Continental's, with
// the parameters' values; mod_wheel is the Compact's knee lever. A model switch starts from the
// model's defaults; otherwise only the fields the parameters set are written.
void update_model_voicing(const OrganParams& params, float mod_wheel,
                          sigwork::ModelVoicing& voicing) noexcept;

}  // namespace quarvent
