// The Rotary effect's graph: the rotating speaker seen from above, horn and drum at the
// centre, two microphones placed symmetrically in front of it. Dragging either microphone
// sets both parameters: its distance from the rotor the distance, twice its angle off the
// axis the spread. Live rotor phases, when given, turn the horn and the drum. UI thread.
#pragma once

#include <array>
#include <optional>
#include <utility>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/drag_handles.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "plugkit/float_param.hpp"

namespace faceplate {

class RotaryMics final : public GraphView {
 public:
  // Null: the view only displays (small TEXT_MUTED microphones, no input).
  plugkit::FloatParam* distance_param = nullptr;
  plugkit::FloatParam* spread_param = nullptr;
  guikit::Color color;
  float distance = 1.0f;  // rotor units
  float spread = 90.0f;   // degrees
  // Horn and drum positions, each as a fraction of a turn.
  std::optional<std::pair<float, float>> rotor_phases;

  // Where the picture sits: the rotor centre, pixels per rotor unit and the half-height of
  // the microphone spread (rotor units).
  struct Geometry {
    float cx = 0.0f;
    float cy = 0.0f;
    float scale = 1.0f;
    float half_height = 0.0f;
  };
  Geometry geometry(const guikit::Rectangle& bounds) const;

  struct State {
    HandleGestureState gesture;
    // The geometry at the press, held while a microphone is dragged so that the picture does
    // not rescale under the pointer.
    std::optional<Geometry> frozen;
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
  // Microphone 0 below the axis, microphone 1 above it.
  std::array<guikit::Point, 2> mic_points(const Geometry& g) const;
};

}  // namespace faceplate
