#pragma once
// What an engine update reports: the square root of the engine's energy estimate and the
// output gain derived from it. Plain value.

namespace sigwork {

struct ReverbEngineGain {
  float energy_root = 1.0f;
  float output_gain = 1.0f;
};

}  // namespace sigwork
