#pragma once
// The "Sync" button beside a tempo-syncable rate or time: a press turns the tempo sync on
// at a quarter note, or off back to the free rate. UI thread.

#include "faceplate/param_message.hpp"

#include <guikit/widget.hpp>
#include <plugkit/enum_param.hpp>

namespace faceplate {

// The SyncDivision index of a quarter note.
inline constexpr int k_quarter_note = 5;

// Lit while `sync` names a division. A press publishes SetOnce of "1/4" while free, of
// "Hz" (free) while synced.
guikit::Element<ParamMessage> sync_toggle(plugkit::EnumParam& sync);

}  // namespace faceplate
