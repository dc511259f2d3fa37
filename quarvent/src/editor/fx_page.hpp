#pragma once
// The FX page: the modulation panel (title, pedal hold, the two slot rows, or the notice,
// or the selected source's hint) above the effects rack, and the chip that follows
// the pointer while a source is dragged. Built for every view; editor (UI) thread.

#include "editor/editor_message.hpp"
#include "quarvent/params/organ_params.hpp"

#include <faceplate/fx_rack/fx_rack_state.hpp>
#include <faceplate/modulation/mod_page_state.hpp>
#include <guikit/event.hpp>
#include <guikit/widget.hpp>

namespace quarvent::editor {

// The modulation panel over the effects rack, whose effect knobs carry the modulation
// decorations.
guikit::Element<EditorMessage> fx_page_view(OrganParams& params,
                                            const faceplate::ModPageState& page,
                                            const faceplate::FxRackState& rack,
                                            guikit::Instant now);

// The dragged source's chip 12 right of and 8 below the pointer, as a layer over the window.
guikit::Element<EditorMessage> drag_chip_layer(const faceplate::ModPageState& page);

}  // namespace quarvent::editor
