/*
 * Computes a reverb's decay curve by feeding one impulse through a real reverb unit and keeping
 * the highest absolute level per channel in each time bin. The settings come from a key of rounded
 * integers, so tiny control changes compare equal and callers can reuse a curve.
 */
#include "faceplate/widgets/reverb_envelope.hpp"

#include <algorithm>
#include <cmath>

#include "sigwork/dsp/numeric.hpp"
#include "sigwork/effects/reverb.hpp"

namespace faceplate {

namespace {

constexpr float k_rate = 24000.0f;
constexpr std::size_t k_samples = 48000;
// The bin count has to divide 48000 exactly; with a remainder, the last samples would index past
// the end of the envelope.
constexpr std::size_t k_bin_samples = k_samples / k_reverb_envelope_bins;
constexpr float k_steps = 200.0f;

std::uint32_t quantised(float x, float scale) noexcept {
  return sigwork::saturating_trunc<std::uint32_t>(std::round(x * scale));
}

// Steps of 0.005: 0.503 becomes 101, which the simulation reads back as 0.505.
std::uint32_t unit_steps(float x) noexcept {
  return quantised(std::clamp(x, 0.0f, 1.0f), k_steps);
}

}  // namespace

ReverbEnvelopeKey ReverbEnvelopeKey::of(float size, float damp, float width, float predelay_s,
                                        std::uint8_t type) noexcept {
  return {unit_steps(size), unit_steps(damp), unit_steps(width), quantised(predelay_s, 1000.0f),
          type < sigwork::ReverbUnit::k_types ? type : 0u};
}

ReverbEnvelope simulate_reverb_envelope(const ReverbEnvelopeKey& key, float predelay_s) {
  sigwork::ReverbUnit unit(k_rate);
  unit.set_predelay(predelay_s);
  sigwork::FxSettings settings{};
  settings.reverb_size = static_cast<float>(key.size) / k_steps;
  settings.reverb_damp = static_cast<float>(key.damp) / k_steps;
  settings.reverb_width = static_cast<float>(key.width) / k_steps;
  settings.reverb_mix = 1.0f;
  settings.reverb_type = static_cast<std::uint8_t>(key.type);

  ReverbEnvelope envelope(k_reverb_envelope_bins, {0.0f, 0.0f});
  for (std::size_t n = 0; n < k_samples; ++n) {
    const float impulse = n == 0 ? 1.0f : 0.0f;
    const sigwork::StereoSample out = unit.process({impulse, impulse}, settings);
    std::array<float, 2>& bin = envelope[n / k_bin_samples];
    bin[0] = std::max(bin[0], std::fabs(out.left));
    bin[1] = std::max(bin[1], std::fabs(out.right));
  }
  return envelope;
}

}  // namespace faceplate
