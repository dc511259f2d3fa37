/*
 * Builds a picker for a shape parameter with two choices, sine and triangle; the shapes become
 * labels first, and the finished control goes through wrap_params together with the panel's
 * on_param callable.
 */
#include "faceplate/panels/segmented_selector.hpp"

#include <guikit/container.hpp>

#include <array>

namespace faceplate {

std::vector<SegmentLabel> collect_shape_options(std::span<const sigwork::LfoShape> shapes) {
  std::vector<SegmentLabel> labels;
  labels.reserve(shapes.size());
  for (const sigwork::LfoShape shape : shapes) labels.emplace_back(ShapeLabel{shape});
  return labels;
}

guikit::AnyElement segmented_selector(const PanelCallables& calls, plugkit::EnumParam& shape) {
  // Labels keep the order of this array, so reordering it reorders the labels handed to Segmented.
  constexpr std::array shapes{sigwork::LfoShape::Sine, sigwork::LfoShape::Triangle};
  auto control = Segmented(shape, collect_shape_options(shapes))
                     .label_font(guikit::Font::geist())
                     .text_size(11)
                     .accent(theme::ACCENT)
                     .width(guikit::Length::fixed(84));
  return wrap_params(guikit::Container(std::move(control)).padding({6, 0, 6, 0}), calls.on_param);
}

}  // namespace faceplate
