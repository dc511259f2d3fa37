// The Distortion effect's graph, four read-only panes computed from the distortion maths at
// 48 kHz: "transfer" (the static curve), "in and out" (two periods of a sine before and
// after), "harmonics" (the first 15 harmonics of a distorted sine after the tone stage, even
// ones in cyan when a bias makes them) and "filters" (low cut, tone and presence, clean
// lows). No tree state, no interaction. UI thread.
#pragma once

#include <array>
#include <cstdint>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/graph_view.hpp"

namespace faceplate {

inline constexpr std::size_t k_harmonic_count = 15;

// Levels of harmonics 1..15 of one period of a sine through the shaper (256 samples, each
// clamped to +-1.1), after the tone stage heard at a 440 Hz fundamental.
std::array<float, k_harmonic_count> distortion_harmonics(std::uint8_t shape, float drive,
                                                         float bias, float tone, float presence);

class DistortionGraph final : public GraphView {
 public:
  float drive = 1.0f;
  float tone = 0.5f;
  float mix = 0.0f;  // carried for the panel; no pane draws it
  float bias = 0.0f;
  float low_cut = 20.0f;     // Hz
  float presence = 0.0f;     // dB
  float crossover = 150.0f;  // Hz
  float keep = 0.0f;         // share of clean lows
  std::uint8_t shape = 0;    // 0 Soft, 1 Hard, 2 Fold; any other value counts as Soft
  guikit::Color color;

  guikit::Element<ParamMessage> into_element() &&;

  void paint(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
             guikit::Layout layout, guikit::Cursor cursor,
             const guikit::Rectangle& viewport) const override;

  // The harmonics pane's caption: with a bias that makes even harmonics it says so.
  static const char* harmonics_caption(float bias);
};

}  // namespace faceplate
