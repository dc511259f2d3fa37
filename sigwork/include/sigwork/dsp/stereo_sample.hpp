#pragma once
// One left/right sample pair: what the effect units, the chain and the
// master stage pass along. Audio thread.

#include <bit>
#include <cstdint>

namespace sigwork {

struct StereoSample {
  float left = 0.0f;
  float right = 0.0f;

  // Both channels the same bit for bit (so also the same sign of zero; NaN payloads compare
  // by their bits too).
  bool is_mono() const noexcept {
    return std::bit_cast<std::uint32_t>(left) == std::bit_cast<std::uint32_t>(right);
  }

  bool operator==(const StereoSample&) const = default;
};

}  // namespace sigwork
