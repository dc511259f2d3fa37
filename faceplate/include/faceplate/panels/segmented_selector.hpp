#pragma once
// The LFO shape choice of the chorus and the flanger: two segments drawn as small sine
// and triangle curves. UI thread.

#include "faceplate/panels/panel_callables.hpp"
#include "faceplate/widgets/segmented.hpp"

#include <plugkit/enum_param.hpp>

#include <vector>

namespace faceplate {

// One preview label per shape value, in order.
std::vector<SegmentLabel> collect_shape_options(std::span<const sigwork::LfoShape> shapes);

// The shape control on the group's "shape" parameter, publishing editor messages.
guikit::AnyElement segmented_selector(const PanelCallables& calls, plugkit::EnumParam& shape);

}  // namespace faceplate
