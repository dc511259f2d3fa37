// The LFO that the chorus and flanger views simulate from their own clock. Pure; UI thread.
#pragma once

namespace faceplate {

// The LFO at a phase in cycles: sin(2 pi phase), or with `triangle` a triangle that rises
// from 0 to 1 at a quarter cycle, falls to -1 at three quarters and back to 0.
float lfo_value(float phase, bool triangle) noexcept;

}  // namespace faceplate
