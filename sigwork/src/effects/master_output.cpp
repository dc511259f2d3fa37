#include "sigwork/effects/master_output.hpp"

#include <algorithm>
#include <cmath>

namespace sigwork {

namespace {

float output_channel(float x, float g) noexcept {
  const float y = x * g;
  return std::isfinite(y) ? std::clamp(y, -k_master_limit, k_master_limit) : 0.0f;
}

}  // namespace

StereoSample master_output(StereoSample chain_out, float gain, OscBuffer& scope) noexcept {
  const float g = gain * k_master_gain_scale;
  const StereoSample out{output_channel(chain_out.left, g), output_channel(chain_out.right, g)};
  scope.push((out.left + out.right) * 0.5f);
  return out;
}

}  // namespace sigwork
