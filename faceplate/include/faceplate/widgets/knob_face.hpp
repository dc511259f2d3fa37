// The knob's painter: the cached face (track, value arc, well, body, bevel, pointer), the
// overlay of modulation decorations and the caption row. Draw pass, UI thread.
#pragma once

#include "faceplate/widgets/knob.hpp"

#include <guikit/canvas.hpp>

namespace faceplate {

// Angle of a normalised value, radians clockwise from 12 o'clock: 0 at the lower left,
// 0.5 at the top, 1 at the lower right.
float knob_angle(float value);

// Draws the face layers into `frame` about (cx, cy) (frame coordinates): the track and value
// arc at radius r, the body of radius c.
void knob_face_geometry(guikit::Frame& frame, const KnobFaceKey& style, float cx, float cy, float r,
                        float c);

// The knob's draw operation: the face (redrawn only when its key or square changes), the
// overlay, then the caption.
void draw_knob(const Knob& knob, const KnobState& state, guikit::Renderer& renderer,
               const guikit::Rectangle& bounds, const guikit::Rectangle& viewport);

}  // namespace faceplate
