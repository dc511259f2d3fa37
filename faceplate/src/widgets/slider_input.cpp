/*
 * Turns presses, moves, releases and modifier changes into parameter messages for a slider
 * described by a SliderTrack. update_slider finds the pointer position once and passes it to
 * press, move or release, which share the drag and hover flags in SliderState. A drag runs from
 * press_slider through drag_slider_value to end_drag, and a disabled slider goes through end_drag
 * too, so a running drag gets its end message either way.
 */
#include "slider_input.hpp"

#include "faceplate/param_gestures.hpp"
#include "faceplate/param_message.hpp"
#include "faceplate/pointer_input.hpp"
#include "faceplate/slider_drag.hpp"

#include <optional>

namespace faceplate {

namespace {

using guikit::Event;
using guikit::EventKind;
using guikit::Point;

void end_drag(SliderState& s, plugkit::FloatParam& param, MessageList& list) {
  // Lets the disabled path call this on every event without posting an end message that has no
  // drag behind it.
  if (!s.dragging) return;
  list.emplace_back(ParamMessage::end(param));
  s.gesture.close();
  s.dragging = false;
  s.cursor.reset();  // shows a hidden cursor
}

void set_hovered(SliderState& s, bool over, guikit::Shell& shell) {
  if (s.hovered == over) return;
  s.hovered = over;
  shell.request_redraw();
}

void press(SliderState& s, plugkit::FloatParam& param, const SliderTrack& track, Point at,
           bool mouse, guikit::Shell& shell) {
  MessageList& list = shell.messages();
  // Made from the previous click, so it must be stored before kind() can tell a double click from
  // a single one.
  s.last_click = guikit::Click::make(at, guikit::MouseButton::Left, shell.now(), s.last_click);
  if (s.modifiers.ctrl() || s.last_click->kind() == guikit::Click::Kind::Double) {
    reset_to_default(list, param);
  } else {
    press_slider(s, list, param, shell.cursor(),
                 {at, track.value_at(at), s.modifiers.shift(), mouse});
    s.gesture.open(param);
  }
  shell.capture_event();
  shell.request_redraw();
}

void move(SliderState& s, plugkit::FloatParam& param, const SliderTrack& track, Point at, bool over,
          bool mouse, guikit::Shell& shell) {
  set_hovered(s, over, shell);
  // Hover follows each move, but without a drag the event stays uncaptured for other widgets.
  if (!s.dragging) return;
  const SliderPointer pointer{at, track.value_at(at), s.modifiers.shift(), mouse};
  if (track.direction != 0.0f) {
    drag_slider_value(s, shell.messages(), param, shell.cursor(), pointer, track.length,
                      track.direction);
  } else {
    drag_slider_value(s, shell.messages(), param, shell.cursor(), pointer, track.length);
  }
  shell.capture_event();
  shell.request_redraw();
}

void release(SliderState& s, plugkit::FloatParam& param, bool over, guikit::Shell& shell) {
  // A release that ends no drag of this slider is left uncaptured.
  if (!s.dragging) return;
  end_drag(s, param, shell.messages());
  s.hovered = over;
  shell.capture_event();
  shell.request_redraw();
}

}  // namespace

void update_slider(SliderState& s, plugkit::FloatParam& param, bool disabled,
                   const SliderTrack& track, const Event& event, guikit::Cursor cursor,
                   guikit::Shell& shell) {
  if (disabled) {
    // Ends a drag that was running when the slider became disabled, which also restores a hidden
    // cursor.
    end_drag(s, param, shell.messages());
    set_hovered(s, false, shell);
    return;
  }
  const std::optional<Point> at = event_pointer(event, cursor);
  const bool over = at && track.bounds.contains(*at);
  const bool mouse = !event.is_finger();
  if (is_press_over(event, cursor, track.bounds)) {
    press(s, param, track, *at, mouse, shell);
  } else if (is_release(event)) {
    release(s, param, over, shell);
  } else if (event.kind == EventKind::CursorMoved || event.kind == EventKind::FingerMoved) {
    move(s, param, track, at.value_or(Point{}), over, mouse, shell);
  } else if (event.kind == EventKind::CursorLeft) {
    // No move follows the pointer out of the window; while a button is held the cursor
    // stays where it was, and so does the hover.
    set_hovered(s, over, shell);
  } else if (event.kind == EventKind::ModifiersChanged) {
    // Stored even without a drag, since press and move read Ctrl and Shift from here and not from
    // their own event.
    s.modifiers = event.modifiers;
    // Releasing Shift ends the fine phase; the plain drag goes on from its value.
    end_slider_drag(s, track.value_at(cursor.position()), s.modifiers.shift());
  }
}

guikit::Interaction slider_interaction(const SliderState& s, bool disabled,
                                       const guikit::Rectangle& bounds, guikit::Cursor cursor) {
  if (disabled) return guikit::Interaction::None;
  // Comes before the dragging test, which would otherwise answer Pointer and bring the hidden
  // cursor back.
  if (s.cursor && s.cursor->mode() == DragCursor::Mode::Hidden) return guikit::Interaction::Hidden;
  if (s.dragging || cursor.is_over(bounds)) return guikit::Interaction::Pointer;
  return guikit::Interaction::None;
}

}  // namespace faceplate
