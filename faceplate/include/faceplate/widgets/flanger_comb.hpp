// The Flanger effect's animated graph: the comb-filter response on a linear 0..10 kHz axis
// (+18 dB at the top, -36 dB at the bottom) for the current left and right delays, with
// the responses at the sweep's shortest and longest delay behind them, and the notch
// spacing. The LFO is simulated from the view's own clock (ViewClock). UI thread.
#pragma once

#include <string>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "faceplate/widgets/view_clock.hpp"

namespace faceplate {

// The comb's level in dB at `freq_hz` for a delay of `delay_samples` at 48 kHz: the dry
// share 1 - mix plus the wet share through the feedback loop, whose low pass at `damp_hz`
// (at least 10 Hz) is left out from 20 kHz up. Floored at -60 dB.
float flanger_comb_level_db(float freq_hz, float delay_samples, float mix, float feedback,
                            float damp_hz);

class FlangerComb final : public GraphView {
 public:
  float rate = 0.5f;   // Hz
  float depth = 2.0f;  // ms, half the sweep
  float delay = 3.0f;  // ms, the sweep's centre
  float feedback = 0.0f;
  float mix = 0.5f;
  float phase = 0.0f;     // cycles: the right channel's LFO offset
  float damp = 20000.0f;  // Hz
  bool triangle = false;
  guikit::Color left_color;
  guikit::Color right_color;

  // "notches every {} Hz" for the left delay (samples), or the dry note when mix is 0;
  // empty when the spacing is not a number.
  static std::string caption(float mix, float left_delay_samples);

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
