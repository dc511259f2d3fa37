// The decay envelope of the reverb's impulse response over its first 2 seconds, computed by
// running a reverb unit offline at 24 kHz, and the key of the settings it was made for.
// UI thread (a rebuild runs 48000 samples of the full reverb).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace faceplate {

// The settings an envelope depends on, quantised: size, damping and width in steps of
// 1/200, the pre-delay in milliseconds, the reverb type (0 Room, 1 Hall, 2 Plate; any other
// value counts as Room). Negative and NaN values count as 0.
struct ReverbEnvelopeKey {
  std::uint32_t size = 0;
  std::uint32_t damp = 0;
  std::uint32_t width = 0;
  std::uint32_t predelay_ms = 0;
  std::uint32_t type = 0;

  static ReverbEnvelopeKey of(float size, float damp, float width, float predelay_s,
                              std::uint8_t type) noexcept;
  friend bool operator==(const ReverbEnvelopeKey&, const ReverbEnvelopeKey&) = default;
};

inline constexpr std::size_t k_reverb_envelope_bins = 480;

// Per time bin of 100 samples (4.17 ms) the peak absolute level of the first and the
// second output channel.
using ReverbEnvelope = std::vector<std::array<float, 2>>;

// Feeds a unit impulse on both channels through a fresh reverb unit at 24000 Hz, fully wet,
// with size, damping and width quantised as in the key and the pre-delay as given (seconds),
// and returns the k_reverb_envelope_bins peaks.
ReverbEnvelope simulate_reverb_envelope(const ReverbEnvelopeKey& key, float predelay_s);

}  // namespace faceplate
