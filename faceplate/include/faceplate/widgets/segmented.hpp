// The segmented control: the values of one enum, bool or int parameter as a row (or a
// grid) of equal segments, the current value marked, a value chosen on press. Labels are
// texts or modulation-shape previews. Built by views and handled on the UI thread.
#pragma once

#include "faceplate/theme.hpp"

#include <guikit/font.hpp>
#include <guikit/widget.hpp>
#include <plugkit/param_ref.hpp>
#include <sigwork/params/fx/fx_enums.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace faceplate {

// The preview curve of a modulation shape over x in 0..1, values -1..1: a sine period, or
// a triangle rising to 1 at x = 0.25 and falling to -1 at x = 0.75.
float lfo_shape_preview(sigwork::LfoShape shape, float x);

// A segment label drawn as the curve of a modulation shape.
struct ShapeLabel {
  sigwork::LfoShape shape = sigwork::LfoShape::Sine;
};

using SegmentLabel = std::variant<std::string, ShapeLabel>;

struct SegmentedState {
  std::optional<std::size_t> hovered;
};

class Segmented final : public guikit::Widget {
 public:
  // `param` is an enum, bool or int parameter; one label per value.
  Segmented(plugkit::ParamRef param, std::vector<SegmentLabel> labels);

  Segmented&& width(guikit::Length width) &&;
  // A grid of `columns` (at least 1) instead of a row.
  Segmented&& grid(std::uint32_t columns) &&;
  // The row height (row) or the cell height (grid) instead of 28 or 40.
  Segmented&& height(float height) &&;
  // Paints this segment as selected instead of the parameter's value.
  Segmented&& shown_selection(std::size_t index) &&;
  Segmented&& label_font(guikit::Font font) &&;
  Segmented&& accent(guikit::Color accent) &&;
  // A second, smaller line under each label.
  Segmented&& sub_labels(std::vector<std::string> texts) &&;
  // Bit i disables segment i (segments from 64 on cannot be disabled).
  Segmented&& disabled_segments(std::uint64_t mask) &&;
  Segmented&& text_size(float size) &&;
  Segmented&& disabled(bool disabled) &&;
  // A lamp dot before each label and a raised face on every segment.
  Segmented&& lamp_dots(bool on) &&;

  // The segment under the point, none while disabled, between segments or on a disabled
  // segment.
  std::optional<std::size_t> segment_at(const guikit::Rectangle& bounds, guikit::Point p) const;
  // Segment i's rectangle inside the control's bounds.
  guikit::Rectangle segment_bounds(const guikit::Rectangle& bounds, std::size_t i) const;

  guikit::Sizing size() const override;
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;
  guikit::TreeTag tag() const override;
  guikit::TreeState state() const override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  guikit::Interaction mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                        guikit::Cursor cursor,
                                        const guikit::Rectangle& viewport) const override;

 private:
  std::size_t segment_count() const;  // at least 1
  int step_count() const;
  // The index of a normalised value: round(x × steps), clamped.
  std::size_t index_of(float normalized) const;
  float row_height() const;
  float gap() const;
  float fixed_height() const;
  bool is_segment_disabled(std::size_t i) const;
  // Publishes the gesture that selects segment i.
  void select(guikit::Shell& shell, std::size_t i) const;
  // A colour at the disabled alpha while the control is disabled.
  guikit::Color faded(guikit::Color c) const;
  void draw_segment(guikit::Renderer& renderer, const guikit::Rectangle& seg, bool selected,
                    bool hovered) const;
  void draw_label(guikit::Renderer& renderer, const guikit::Rectangle& seg, std::size_t i,
                  bool selected, bool hovered, const guikit::Rectangle& viewport) const;

  plugkit::ParamRef param_;
  std::vector<SegmentLabel> labels_;
  std::optional<std::uint32_t> columns_;  // absent: a row
  std::optional<std::size_t> shown_selection_;
  guikit::Font label_font_ = guikit::Font::geist();
  std::optional<float> height_;
  guikit::Length width_ = guikit::Length::fill();
  guikit::Color accent_ = theme::ACCENT;
  std::optional<std::vector<std::string>> sub_labels_;
  std::uint64_t disabled_segments_ = 0;
  float text_size_ = 11.0f;
  bool disabled_ = false;
  bool lamp_dots_ = false;
};

}  // namespace faceplate
