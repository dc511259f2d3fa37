// The Reverb effect's graph: the decay of the reverb's impulse response over its first
// 2 seconds, the left channel as bars rising from the middle line and the right hanging
// below it, in dB under the loudest moment (54 dB shown). The view runs its own reverb unit
// offline whenever the settings it shows step (see ReverbEnvelopeKey) and keeps the result
// in its tree state. A marker and a handle show and set the pre-delay. UI thread.
#pragma once

#include <cstdint>
#include <optional>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/drag_handles.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "faceplate/widgets/reverb_envelope.hpp"
#include "plugkit/float_param.hpp"

namespace faceplate {

class ReverbEcho final : public GraphView {
 public:
  // Null: no handle and no interaction.
  plugkit::FloatParam* predelay_param = nullptr;
  guikit::Color color_a;      // left channel, labels and handle
  guikit::Color color_b;      // right channel
  float size = 0.5f;          // 0..1
  float damp = 0.5f;          // 0..1
  float stereo_width = 1.0f;  // 0..1
  float predelay = 0.0f;      // seconds
  std::uint8_t type = 0;      // 0 Room, 1 Hall, 2 Plate

  struct State {
    HandleGestureState gesture;
    // The envelope of the last simulation and the key it was made for; the draw fills it
    // (the toolkit hands draw a const tree).
    struct Cache {
      std::optional<ReverbEnvelopeKey> key;
      ReverbEnvelope envelope;
      std::uint32_t rebuilds = 0;  // simulations run so far
    };
    mutable Cache cache;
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
  // The envelope for the current fields, simulated when the cache holds another key.
  const ReverbEnvelope& envelope(State::Cache& cache) const;
  // Where the pre-delay sits on the 2-second axis, and the handle on the middle line.
  guikit::Point handle_point(const GraphFrame& frame) const;
};

}  // namespace faceplate
