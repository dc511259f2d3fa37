// The Filter effect's graph: a second-order low pass, high pass, band pass or notch on a
// 20 Hz..20 kHz axis from +12 dB (top) to -48 dB (bottom), with one handle at the cutoff:
// sideways sets the cutoff, up and down the resonance (160 px span its range), a double
// click resets both. The panel hands over the values to draw. UI thread.
#pragma once

#include <cstdint>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/drag_handles.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "plugkit/float_param.hpp"

namespace faceplate {

// The level in dB at `freq_hz` of the view's filter: cutoff floored at 20 Hz, Q from
// 0.5 (resonance 0) to 20 (resonance 1); mode 0 low pass, 1 high pass, 2 band pass,
// 3 notch, any other value low pass. Floored at -180 dB.
float filter_curve_level_db(std::uint8_t mode, float cutoff_hz, float resonance, float freq_hz);

class FilterCurve final : public GraphView {
 public:
  // Without a cutoff parameter the view draws no handle and ignores the mouse.
  plugkit::FloatParam* cutoff_param = nullptr;
  plugkit::FloatParam* resonance_param = nullptr;
  guikit::Color color;
  float cutoff = 1000.0f;  // Hz
  float resonance = 0.0f;  // 0..1
  std::uint8_t mode = 0;

  struct State {
    HandleGestureState gesture;
    float drag_start_y = 0.0f;     // pointer y at the press that began the drag
    float start_resonance = 0.0f;  // the resonance parameter's normalised value then
  };

  guikit::Element<ParamMessage> into_element() &&;

  guikit::TreeTag tag() const override;
  guikit::TreeState state() const override;
  void paint(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
             guikit::Layout layout, guikit::Cursor cursor,
             const guikit::Rectangle& viewport) const override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  guikit::Interaction mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                        guikit::Cursor cursor,
                                        const guikit::Rectangle& viewport) const override;

 private:
  // The handle at the cutoff, at the response's height there kept inside the plot.
  guikit::Point handle_point(const GraphFrame& frame) const;
  float level_y(const GraphFrame& frame, float freq_hz) const;
};

}  // namespace faceplate
