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

void master_output(std::span<StereoSample> run, std::span<const float> gains,
                   OscBuffer& scope) noexcept {
  // The gain stage first over the whole run (it vectorises), then the scope's sequential feed.
  for (std::size_t i = 0; i < run.size(); ++i) {
    const float g = gains[i] * k_master_gain_scale;
    run[i] = {output_channel(run[i].left, g), output_channel(run[i].right, g)};
  }
  for (const StereoSample& out : run) scope.push((out.left + out.right) * 0.5f);
}

}  // namespace sigwork
