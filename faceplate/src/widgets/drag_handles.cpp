/*
 * Turns pointer and finger events into handle events, and those into parameter gestures.
 * drag_handles is the state machine: a press on a point stores its index, moves report that index,
 * and a release clears it. handle_gestures runs it first, then queues begin and end messages
 * around the edit; on Dragged it sends no values, so the caller must set them. handle_interaction
 * reads the same state to pick the cursor shape.
 */
#include "faceplate/widgets/drag_handles.hpp"

#include "faceplate/param_gestures.hpp"
#include "faceplate/param_message.hpp"

namespace faceplate {

std::optional<std::size_t> nearest_handle(std::span<const guikit::Point> points,
                                          guikit::Point pointer) {
  std::optional<std::size_t> best;
  float best_distance = k_handle_hit_radius;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float d = points[i].distance(pointer);
    // A NaN distance fails both comparisons; strict `<` keeps the lower index on a tie.
    if (!(d <= k_handle_hit_radius)) continue;
    // `!best` lets in a handle lying exactly on the hit radius, whose distance is not below the
    // starting best_distance.
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::optional<HandleEvent> drag_handles(HandleDragState& state, const guikit::Event& event,
                                        guikit::Cursor cursor, const guikit::Rectangle& bounds,
                                        std::span<const guikit::Point> points) {
  using Kind = HandleEvent::Kind;
  using guikit::EventKind;
  // A finger acts as the left button, at the position its event carries.
  const bool finger = event.is_finger();
  if (finger) cursor = guikit::Cursor::available(event.position);
  const bool release = event.is_left_release() || event.kind == EventKind::FingerLifted ||
                       event.kind == EventKind::FingerLost;
  // Releases are handled before the cursor checks, so a drag ends even when the pointer is outside
  // the bounds or has no position.
  if (release) {
    if (!state.dragging) return std::nullopt;
    const std::size_t i = *state.dragging;
    state.dragging.reset();
    return HandleEvent{Kind::Released, i, {}};
  }
  // The pointer left the window: no move follows that could end the hover.
  if (event.kind == EventKind::CursorLeft && !state.dragging) {
    if (!state.hovered) return std::nullopt;
    state.hovered.reset();
    return HandleEvent{Kind::HoverChanged, 0, {}};
  }
  if (!cursor.is_available()) return std::nullopt;
  const guikit::Point p = cursor.position();

  if (event.is_left_press() || event.kind == EventKind::FingerPressed) {
    if (!cursor.is_over(bounds)) return std::nullopt;
    const std::optional<std::size_t> hit = nearest_handle(points, p);
    if (!hit) return std::nullopt;
    state.last_click =
        guikit::Click::make(p, guikit::MouseButton::Left, event.time, state.last_click);
    // A double click returns before dragging is set, so its release finds no drag and yields no
    // Released event.
    if (state.last_click->kind() == guikit::Click::Kind::Double) {
      return HandleEvent{Kind::DoubleClicked, *hit, {}};
    }
    state.dragging = *hit;
    return HandleEvent{Kind::Pressed, *hit, p};
  }

  if (event.kind == EventKind::CursorMoved || event.kind == EventKind::FingerMoved) {
    // Bounds are not tested during a drag, so the handle keeps following a pointer that has left
    // the widget.
    if (state.dragging) return HandleEvent{Kind::Dragged, *state.dragging, p};
    // A finger hovers over nothing.
    if (finger) return std::nullopt;
    std::optional<std::size_t> hover;
    if (cursor.is_over(bounds)) hover = nearest_handle(points, p);
    if (hover == state.hovered) return std::nullopt;
    state.hovered = hover;
    return HandleEvent{Kind::HoverChanged, 0, {}};
  }
  return std::nullopt;
}

// params is indexed with the handle found in points, without a check, so it needs an entry for
// each point. Null entries inside a HandleParams are skipped.
std::optional<HandleEvent> handle_gestures(HandleGestureState& state, const guikit::Event& event,
                                           guikit::Cursor cursor, const guikit::Rectangle& bounds,
                                           std::span<const guikit::Point> points,
                                           std::span<const HandleParams> params,
                                           guikit::Shell& shell) {
  const std::optional<HandleEvent> result = drag_handles(state.drag, event, cursor, bounds, points);
  if (!result) return std::nullopt;
  shell.request_redraw();
  // A hover change asks for a redraw but returns before capture_event, so the move is not claimed.
  if (result->kind == HandleEvent::Kind::HoverChanged) return result;
  MessageList& list = shell.messages();
  switch (result->kind) {
    case HandleEvent::Kind::Pressed:
      // The parameters are kept from the press, so Released ends exactly those that were begun,
      // even if the caller passes different params by then.
      state.params = params[result->index];
      for (plugkit::FloatParam* p : state.params) {
        if (p) list.emplace_back(ParamMessage::begin(*p));
      }
      break;
    case HandleEvent::Kind::DoubleClicked:
      for (plugkit::FloatParam* p : params[result->index]) {
        if (p) reset_to_default(list, *p);
      }
      break;
    case HandleEvent::Kind::Released:
      for (plugkit::FloatParam* p : state.params) {
        if (p) list.emplace_back(ParamMessage::end(*p));
      }
      state.params = {};
      break;
    case HandleEvent::Kind::Dragged:
    case HandleEvent::Kind::HoverChanged:
      break;
  }
  shell.capture_event();
  return result;
}

guikit::Interaction handle_interaction(const HandleDragState& state) {
  if (state.dragging) return guikit::Interaction::Grabbing;
  if (state.hovered) return guikit::Interaction::Grab;
  return guikit::Interaction::None;
}

}  // namespace faceplate
