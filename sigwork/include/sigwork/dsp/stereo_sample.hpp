#pragma once
// One left/right sample pair: what the effect units, the chain and the
// master stage pass along. Audio thread.

namespace sigwork {

struct StereoSample {
  float left = 0.0f;
  float right = 0.0f;

  bool operator==(const StereoSample&) const = default;
};

}  // namespace sigwork
