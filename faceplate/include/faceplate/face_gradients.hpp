// The two face gradients that styles share: raised (FIELD_BG over FACE_LOW) and sunk
// (the other way), optionally lifted towards white, and the faces' drop shadow. UI thread.
#pragma once

#include "guikit/color.hpp"

namespace faceplate {

guikit::Gradient raised_gradient(float lift = 0.0f);
guikit::Gradient sunk_gradient(float lift = 0.0f);
// Black at 0.45, offset (0, 1), blur 2.
guikit::Shadow drop_shadow();

}  // namespace faceplate
