// What the host reports of its transport for one block.
// Plain value filled by the wrapper on the audio thread.
#pragma once

#include <optional>

namespace plugkit {

struct Transport {
  // Sample rate of the running instance, Hz.
  float sample_rate = 44100.0f;
  // Tempo in beats per minute, when the host reports one.
  std::optional<double> tempo;
  bool playing = false;
};

}  // namespace plugkit
