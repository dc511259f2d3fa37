#include "faceplate/slider_drag.hpp"

#include "faceplate/param_message.hpp"

#include <algorithm>

namespace faceplate {

namespace {

// One track length of pointer travel moves a fine drag by this much.
constexpr float k_fine_travel = 0.1f;

// Moves the fine value by the pointer travel along the track and returns it; `axis` weighs
// the movement into signed travel ((0, direction) vertical, (1, 0) horizontal).
float fine_value(SliderState& state, plugkit::FloatParam& param, guikit::CursorControl* cursor,
                 const SliderPointer& pointer, float track_length, guikit::Vector axis) {
  if (!state.cursor) {
    // Shift pressed in the middle of a plain drag: the fine phase starts where the
    // parameter stands.
    state.cursor = DragCursor::start(cursor, pointer.position, pointer.hide);
    state.value = param.normalized_value();
  }
  const guikit::Vector d = state.cursor->delta(pointer.position);
  const float travel = d.x * axis.x + d.y * axis.y;
  const float step = track_length > 0.0f ? travel * k_fine_travel / track_length : 0.0f;
  state.value = std::clamp(state.value + step, 0.0f, 1.0f);
  return state.value;
}

void drag(SliderState& state, MessageList& list, plugkit::FloatParam& param,
          guikit::CursorControl* cursor, const SliderPointer& pointer, float track_length,
          guikit::Vector axis) {
  if (!state.dragging) return;
  float v = 0.0f;
  if (pointer.fine) {
    v = fine_value(state, param, cursor, pointer, track_length, axis);
  } else {
    end_slider_drag(state, pointer.under_pointer);
    v = std::clamp(pointer.under_pointer + state.offset, 0.0f, 1.0f);
  }
  set_param_if_changed(list, param, v);
}

}  // namespace

void end_slider_drag(SliderState& state, float under_pointer) {
  if (!state.cursor) return;
  // Resetting the optional shows a hidden cursor.
  state.cursor.reset();
  state.offset = state.value - under_pointer;
}

void end_slider_drag(SliderState& state, float under_pointer, bool skip) {
  if (!skip) end_slider_drag(state, under_pointer);
}

void press_slider(SliderState& state, MessageList& list, plugkit::FloatParam& param,
                  guikit::CursorControl* cursor, const SliderPointer& pointer) {
  list.emplace_back(ParamMessage::begin(param));
  state.dragging = true;
  state.offset = 0.0f;
  state.cursor.reset();
  if (pointer.fine) {
    state.cursor = DragCursor::start(cursor, pointer.position, pointer.hide);
    state.value = param.normalized_value();
  } else {
    set_param_if_changed(list, param, pointer.under_pointer);
  }
}

void drag_slider_value(SliderState& state, MessageList& list, plugkit::FloatParam& param,
                       guikit::CursorControl* cursor, const SliderPointer& pointer,
                       float track_length, float direction) {
  drag(state, list, param, cursor, pointer, track_length, {0.0f, direction});
}

void drag_slider_value(SliderState& state, MessageList& list, plugkit::FloatParam& param,
                       guikit::CursorControl* cursor, const SliderPointer& pointer,
                       float track_length) {
  drag(state, list, param, cursor, pointer, track_length, {1.0f, 0.0f});
}

}  // namespace faceplate
