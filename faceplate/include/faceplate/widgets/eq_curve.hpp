// The EQ effect's graph: the summed response of the five bands on a 20 Hz..20 kHz axis and
// +-24 dB, with draggable band handles (low cut, low shelf, mid peak, high shelf, high cut).
// It reads the EQ parameters on every draw, so it follows automation, presets and knobs.
// UI thread.
#pragma once

#include <array>

#include "faceplate/param_message.hpp"
#include "faceplate/widgets/drag_handles.hpp"
#include "faceplate/widgets/graph_view.hpp"
#include "sigwork/params/fx/fx_unit_params.hpp"

namespace faceplate {

class EqCurve final : public GraphView {
 public:
  static constexpr std::size_t k_handle_count = 5;

  // `eq` must outlive the widget; `color` draws the curve, its fill and active handles.
  EqCurve(sigwork::EqParams& eq, guikit::Color color) : eq_(&eq), color_(color) {}

  guikit::Element<ParamMessage> into_element() &&;

  // Handle centres in index order for a plot frame, from the parameters' current values.
  std::array<guikit::Point, k_handle_count> handle_points(const GraphFrame& frame) const;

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
  struct Band {
    plugkit::FloatParam* freq;
    plugkit::FloatParam* gain;  // null for the two cuts
  };
  Band band(std::size_t index) const;
  bool band_active(std::size_t index) const;

  sigwork::EqParams* eq_;
  guikit::Color color_;
};

}  // namespace faceplate
