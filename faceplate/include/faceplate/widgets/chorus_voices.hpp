// The Chorus effect's animated graph: each voice's delay over the last 3 seconds on a
// 0..40 ms axis, coloured by its stereo position, and an inset with the response of the
// wet-signal tone filter. The LFO is simulated from the view's own clock (ViewClock).
// UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "faceplate/widgets/view_clock.hpp"

namespace faceplate {

class ChorusVoices final : public GraphView {
 public:
  float rate = 0.5f;      // Hz
  float depth = 2.0f;     // ms
  float delay = 10.0f;    // ms, the centre delay
  float spread = 0.5f;    // stereo spread of the voices
  float phase = 0.0f;     // cycles between neighbouring voices
  float tone = 20000.0f;  // Hz; 20 kHz and up: no tone filter, no inset
  float drift = 0.0f;
  std::uint8_t voices = 1;
  bool triangle = false;
  guikit::Color color_a;  // left-most voice
  guikit::Color color_b;  // right-most voice

  // The voices drawn: 0 counts as 1, more than 4 as 4.
  static int drawn_voices(std::uint8_t voices);
  // "1 voice", "3 voices".
  static std::string caption(int voices);

  guikit::Element<ParamMessage> into_element() &&;

  guikit::TreeTag tag() const override;
  guikit::TreeState state() const override;
  void paint(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
             guikit::Layout layout, guikit::Cursor cursor,
             const guikit::Rectangle& viewport) const override;
  // Only reads the frame instants into the view's clock.
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
};

}  // namespace faceplate
