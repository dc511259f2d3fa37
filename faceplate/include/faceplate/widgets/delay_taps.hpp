// The Delay effect's graph. The upper pane shows the dry sound and the echoes as bars on a
// time axis, falling by the feedback per repeat, with an echo point on the first repeat that
// sets time (sideways) and feedback (up and down). The lower pane, "Feedback loop filter",
// shows the loop filter after one and after three passes with two points for its low and
// high cut. Drawn from the values and parameters the panel hands over. UI thread.
#pragma once

#include <cstddef>
#include <vector>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/drag_handles.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "plugkit/float_param.hpp"

namespace faceplate {

class DelayTaps final : public GraphView {
 public:
  // Null while the delay is tempo-synced: then there is no echo point.
  plugkit::FloatParam* time_param = nullptr;
  plugkit::FloatParam* feedback_param = nullptr;
  // Null: no loop filter pane, the echo pane takes the whole plot.
  plugkit::FloatParam* low_cut_param = nullptr;
  plugkit::FloatParam* high_cut_param = nullptr;
  guikit::Color color;
  float time = 0.3f;  // seconds
  float feedback = 0.0f;

  // At most this many bars, the dry one included.
  static constexpr int k_max_bars = 64;

  // The panes inside a plot frame and the time axis, as draw and update share them.
  struct Geometry {
    GraphFrame frame;
    float echo_height = 1.0f;  // d: the echo pane's height
    float baseline = 0.0f;     // yb: the echo pane's bottom
    bool loop_filter = false;
    float filter_top = 0.0f;     // ft
    float filter_height = 1.0f;  // fh
    float span = 0.6f;           // seconds across the plot width
  };
  Geometry geometry(const guikit::Rectangle& bounds) const;

  // One bar of the echo pane: the dry sound first, then the repeats.
  struct EchoBar {
    float x = 0.0f;
    float height = 1.0f;
    guikit::Color color;
  };
  // The bars from the dry sound on, until the level falls to nothing, a bar would lie past
  // the pane's right edge or k_max_bars are drawn.
  std::vector<EchoBar> echo_bars(const Geometry& g) const;
  // The handle centres in index order: the echo point (with a time parameter), then the low-
  // and high-cut points (with the loop filter).
  std::vector<guikit::Point> handle_points(const Geometry& g) const;

  enum class Handle { Echo, LowCut, HighCut };

  struct State {
    // The handle list may change under a drag (the delay becomes tempo-synced): the gesture
    // keeps its parameters, and `dragged` the handle it began on.
    HandleGestureState gesture;
    Handle dragged = Handle::Echo;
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
  struct HandlePoint {
    Handle handle;
    guikit::Point center;
  };
  std::vector<HandlePoint> handles(const Geometry& g) const;
  // The parameters a handle edits, in gesture order (the second may be null).
  HandleParams handle_params(Handle handle) const;
  bool interactive() const { return time_param != nullptr || low_cut_param != nullptr; }
};

}  // namespace faceplate
