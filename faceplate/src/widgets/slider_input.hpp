// The input handling that the footage slider and the value bar share: press, drag, release,
// the fine modifier and the disabled path, over a track that each widget describes. UI
// thread.
#pragma once

#include "faceplate/slider_state.hpp"

#include <guikit/shell.hpp>
#include <guikit/widget.hpp>
#include <plugkit/float_param.hpp>

#include <functional>

namespace faceplate {

struct SliderTrack {
  guikit::Rectangle bounds;
  float length = 0.0f;
  // Vertical tracks: +1 or -1, the value travel of pointer travel downwards; 0 horizontal.
  float direction = 0.0f;
  // The normalised value under a pointer position.
  std::function<float(guikit::Point)> value_at;
};

void update_slider(SliderState& state, plugkit::FloatParam& param, bool disabled,
                   const SliderTrack& track, const guikit::Event& event, guikit::Cursor cursor,
                   guikit::Shell& shell);

guikit::Interaction slider_interaction(const SliderState& state, bool disabled,
                                       const guikit::Rectangle& bounds, guikit::Cursor cursor);

}  // namespace faceplate
