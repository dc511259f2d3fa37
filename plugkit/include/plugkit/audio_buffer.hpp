// The block's output channels as the host hands them over.
// Audio thread; the pointers are valid for one process call.
#pragma once

#include <cstdint>

namespace plugkit {

struct AudioBuffer {
  // channel_count pointers to frames floats each; may be null when channel_count is 0.
  float* const* channels = nullptr;
  std::uint32_t channel_count = 0;
  std::uint32_t frames = 0;
};

}  // namespace plugkit
