/*
 * Handles the size, state and input of a rotary knob bound to a float or an enum parameter. update
 * hands events to helper functions that share the KnobState in the tree and queue parameter
 * messages on the shell. A press becomes a value drag, a drag of the modulation ring, or a pending
 * assign press that turns into a ring drag on movement and into a click on release. Both kinds of
 * drag queue a begin message first, then their sets, then an end, and that order has to be kept.
 * Painting is left to draw_knob.
 */
#include "faceplate/widgets/knob.hpp"

#include "faceplate/param_gestures.hpp"
#include "faceplate/param_message.hpp"
#include "faceplate/widgets/knob_face.hpp"

#include <guikit/shell.hpp>

#include <algorithm>
#include <cmath>

namespace faceplate {

namespace {

using guikit::Event;
using guikit::EventKind;
using guikit::Interaction;
using guikit::Point;
using guikit::Rectangle;

// Vertical pointer travel over the whole range, logical pixels.
constexpr float k_drag_travel = 300.0f;
// Shift slows drags and wheel steps of the float knob.
constexpr float k_fine = 0.2f;
// Share of the whole range that one wheel line moves, before any slowing.
constexpr float k_wheel_line = 0.02f;
// An assign press becomes an amount drag once it has travelled further than this.
constexpr float k_assign_threshold = 3.0f;
// draw_overlay in knob_face.cpp draws the ring at diameter / 2 - 6, so a change here must be made
// there too, or the grab zone parts from the ring on screen.
constexpr float k_ring_inset = 6.0f;
constexpr float k_ring_half_width = 1.5f;

// An enum parameter is treated as a list of tempo divisions, here and in would_change.
bool is_tempo(const Knob& knob) {
  return knob.param.kind() == plugkit::ParamKind::enum_param;
}

// What the two forms of the knob do differently with their parameter.
void set_if_changed(const Knob& knob, MessageList& list, float normalized) {
  if (plugkit::EnumParam* p = knob.param.as_enum())
    set_stepped_if_changed(list, *p, normalized);
  else if (plugkit::FloatParam* f = knob.param.as_float())
    set_param_if_changed(list, *f, normalized);
}

void reset(const Knob& knob, MessageList& list) {
  if (plugkit::EnumParam* p = knob.param.as_enum())
    reset_stepped_to_default(list, *p);
  else if (plugkit::FloatParam* f = knob.param.as_float())
    reset_to_default(list, *f);
}

// Whether the value `normalized` lands on differs from where the parameter stands.
bool would_change(const Knob& knob, float normalized) {
  // Both sides are reduced to the division they stand for and compared without modulation, so
  // modulation alone never counts as a change.
  if (plugkit::EnumParam* p = knob.param.as_enum())
    return sync_division_variant(p->preview_plain(normalized)) !=
           sync_division_variant(p->unmodulated_index());
  // The target is snapped first, so a movement too small to reach the next step reports no change.
  if (plugkit::FloatParam* f = knob.param.as_float())
    return snap_normalized(*f, normalized) != f->unmodulated_value();
  return false;
}

// Normalised change of one wheel event; a positive delta raises the value.
float wheel_amount(const Knob& knob, const guikit::ScrollDelta& delta, bool shift) {
  // Pixel deltas use the drag's scale: 30 pixels move the value by 0.1, or by 0.02 with Shift. The
  // tempo form ignores Shift.
  if (delta.unit == guikit::ScrollDelta::Unit::Pixels) {
    const float v = delta.y / k_drag_travel;
    return is_tempo(knob) || !shift ? v : v * k_fine;
  }
  if (plugkit::EnumParam* p = knob.param.as_enum()) {
    const int count = p->variant_count();
    // One wheel line moves by one variant: 5 variants lie 0.25 apart. With a single variant the
    // division would be by zero, so the plain line step is used.
    return count > 1 ? delta.y / static_cast<float>(count - 1) : delta.y * k_wheel_line;
  }
  return delta.y * k_wheel_line * (shift ? k_fine : 1.0f);
}

float fine_factor(const KnobState& s) {
  return s.modifiers.shift() ? k_fine : 1.0f;
}

// Does nothing when no drag is open, so it can be called on any path without sending an end that
// has no begin.
void end_value_drag(const Knob& knob, KnobState& s, MessageList& list) {
  if (!s.drag) return;
  list.emplace_back(ParamMessage::end(knob.param));
  s.value_gesture.close();
  s.drag.reset();  // shows a hidden cursor
}

// The parameter comes from the drag itself and not from the knob, because a drag that grew out of
// an assign press moves the assign's amount and not ring_param.
void end_ring_drag(KnobState& s, MessageList& list) {
  if (!s.ring_drag) return;
  list.emplace_back(ParamMessage::end(s.ring_drag->param));
  s.ring_gesture.close();
  s.ring_drag.reset();
}

// value is the normalised starting point. The drag then keeps its own running value instead of
// reading the parameter back on each move.
void start_ring_drag(KnobState& s, DragCursor cursor, float value, plugkit::FloatParam& param,
                     MessageList& list) {
  list.emplace_back(ParamMessage::begin(param));
  // An older ring drag's hidden cursor is shown as it is replaced.
  s.ring_drag.reset();
  s.ring_drag = KnobRingDrag{std::move(cursor), value, param};
  s.ring_gesture.open(param);
}

void publish_writes(const std::vector<sigwork::ParamWrite>& writes, MessageList& list) {
  for (const sigwork::ParamWrite& w : writes)
    list.emplace_back(ParamMessage::set_once(w.parameter, w.value));
}

// Open drags are ended properly, so their begin messages do not stay without an end. A pending
// press has sent nothing yet and is simply dropped.
void disabled_event(const Knob& knob, KnobState& s, guikit::Shell& shell) {
  end_value_drag(knob, s, shell.messages());
  end_ring_drag(s, shell.messages());
  s.pending.reset();
  if (s.hovered) {
    s.hovered = false;
    shell.request_redraw();
  }
}

// Both hover flags from the pointer, with a redraw when either changed.
void track_hover(const Knob& knob, KnobState& s, const Rectangle& bounds, guikit::Cursor cursor,
                 guikit::Shell& shell) {
  const bool over = cursor.is_over(bounds);
  if (over != s.hovered) {
    s.hovered = over;
    shell.request_redraw();
  }
  const bool ring = knob_ring_hit(knob, bounds, cursor);
  if (ring != s.ring_hovered) {
    s.ring_hovered = ring;
    shell.request_redraw();
  }
}

void pointer_moved(const Knob& knob, KnobState& s, const Rectangle& bounds, guikit::Cursor cursor,
                   Point pointer, guikit::Shell& shell) {
  MessageList& list = shell.messages();
  track_hover(knob, s, bounds, cursor, shell);
  // Without an amount parameter the press stays pending however far it moves, and can then only
  // end as a click.
  if (s.pending && knob.assign && knob.assign->amount_param) {
    const guikit::Vector d = s.pending->delta(pointer);
    // The lengths of single moves add up, so this measures the path and not the distance from the
    // start: 2 pixels right and 2 back make 4, which passes the threshold.
    s.pending_travel += std::abs(d.x) + std::abs(d.y);
    if (s.pending_travel > k_assign_threshold) {
      const KnobAssign& assign = *knob.assign;
      plugkit::FloatParam& amount = *assign.amount_param;
      // These writes are queued before the begin of the amount, so they take effect ahead of the
      // first amount value.
      publish_writes(assign.commit_writes, list);
      // A new route starts from no modulation.
      const float start =
          assign.commit_writes.empty() ? amount.normalized_value() : amount.range().normalize(0.0f);
      // The cursor is handed over rather than started again, so the drag continues from the same
      // point and keeps its cursor mode.
      DragCursor moved = std::move(*s.pending);
      s.pending.reset();
      start_ring_drag(s, std::move(moved), start, amount, list);
    }
    shell.capture_event();
  }
  // A ring drag started just above is handled here in the same event, so its first set follows
  // directly on its begin.
  if (s.ring_drag) {
    const guikit::Vector d = s.ring_drag->cursor.delta(pointer);
    // Screen y grows downwards, so moving up raises the value: 30 pixels up add 0.1, or 0.02 with
    // Shift. The stored value itself is clamped, so after overshooting an end the knob responds at
    // once when the pointer turns back.
    s.ring_drag->value =
        std::clamp(s.ring_drag->value - d.y / k_drag_travel * fine_factor(s), 0.0f, 1.0f);
    list.emplace_back(ParamMessage::set(s.ring_drag->param, s.ring_drag->value));
    shell.capture_event();
    return;
  }
  if (s.drag) {
    const guikit::Vector d = s.drag->delta(pointer);
    // drag_value stays continuous even for a stepped parameter. Small moves add up in it until the
    // next step is reached, and set_if_changed stays quiet in between.
    s.drag_value = std::clamp(s.drag_value - d.y / k_drag_travel * fine_factor(s), 0.0f, 1.0f);
    set_if_changed(knob, list, s.drag_value);
    shell.capture_event();
  }
}

void value_press(const Knob& knob, KnobState& s, Point pointer, bool mouse, guikit::Shell& shell) {
  MessageList& list = shell.messages();
  // The previous click is passed in so that a double click can be recognised.
  s.last_click = guikit::Click::make(pointer, guikit::MouseButton::Left, shell.now(), s.last_click);
  // A reset opens no drag, so moving on with the button still down leaves the default in place.
  if (s.modifiers.ctrl() || s.last_click->kind() == guikit::Click::Kind::Double) {
    reset(knob, list);
  } else {
    list.emplace_back(ParamMessage::begin(knob.param));
    // The old drag lets go of the cursor before the new one takes hold of it. In the other order,
    // its clean-up would show a cursor that the new drag has just hidden.
    s.drag.reset();
    s.drag = DragCursor::start(shell.cursor(), pointer, mouse);
    // The drag starts from the parameter's own value, which can differ from the modulated one that
    // the face shows.
    s.drag_value = knob.param->normalized_value();
    s.value_gesture.open(knob.param);
  }
  shell.request_redraw();
  shell.capture_event();
}

void pressed(const Knob& knob, KnobState& s, const Rectangle& bounds, guikit::Cursor cursor,
             guikit::Shell& shell) {
  const Point pointer = cursor.position();
  const bool over = cursor.is_over(bounds);
  // In assign mode the whole knob is one target, so neither the ring nor the value can be grabbed.
  // Nothing is sent until the press moves far enough or is released.
  if (knob.assign) {
    if (!over) return;
    s.pending.reset();
    s.pending = DragCursor::start(shell.cursor(), pointer, true);
    s.pending_travel = 0.0f;
    shell.request_redraw();
    shell.capture_event();
    return;
  }
  // The ring lies inside the bounds and must be tested before the body, or the value drag would
  // take its presses. A hit also guarantees that ring_param is set, so it can be dereferenced
  // below.
  if (knob_ring_hit(knob, bounds, cursor)) {
    DragCursor drag = DragCursor::start(shell.cursor(), pointer, true);
    start_ring_drag(s, std::move(drag), knob.ring_param->normalized_value(), *knob.ring_param,
                    shell.messages());
    shell.request_redraw();
    shell.capture_event();
    return;
  }
  if (over) value_press(knob, s, pointer, true, shell);
}

// The value drag's end: the release of a mouse drag or the lift of a finger.
void release_value_drag(const Knob& knob, KnobState& s, bool over, guikit::Shell& shell) {
  if (!s.drag) return;
  end_value_drag(knob, s, shell.messages());
  // During a drag the pointer may have gone outside, so the hover is set afresh from where it was
  // let go.
  s.hovered = over;
  shell.request_redraw();
  shell.capture_event();
}

void released(const Knob& knob, KnobState& s, const Rectangle& bounds, guikit::Cursor cursor,
              guikit::Shell& shell) {
  if (!s.ring_drag && !s.pending) {
    release_value_drag(knob, s, cursor.is_over(bounds), shell);
    return;
  }
  if (s.ring_drag) {
    end_ring_drag(s, shell.messages());
  } else {
    // The press never became a drag, so it counts as a click. assign is tested again because it
    // may have been removed from the knob since the press.
    s.pending.reset();
    if (knob.assign) publish_writes(knob.assign->click_writes, shell.messages());
  }
  s.ring_hovered = knob_ring_hit(knob, bounds, cursor);
  shell.request_redraw();
  shell.capture_event();
}

void wheel(const Knob& knob, KnobState& s, const Rectangle& bounds, guikit::Cursor cursor,
           const guikit::ScrollDelta& delta, guikit::Shell& shell) {
  // A value drag already has a begin open, and a wheel step would send a second one inside it.
  if (s.drag || !cursor.is_over(bounds)) return;
  // Small deltas are collected until they change the value. Events of 15 pixels build up 0.05,
  // 0.10, 0.15 and so on until another step is reached, and the sum then starts again from 0.
  s.wheel_accum += wheel_amount(knob, delta, s.modifiers.shift());
  const float t =
      std::clamp(s.wheel_accum + static_cast<float>(knob.param->normalized_value()), 0.0f, 1.0f);
  // The test comes first so that no begin and end are sent around a set that would be left out.
  if (would_change(knob, t)) {
    MessageList& list = shell.messages();
    list.emplace_back(ParamMessage::begin(knob.param));
    set_if_changed(knob, list, t);
    list.emplace_back(ParamMessage::end(knob.param));
    s.wheel_accum = 0.0f;
  }
  // The event is taken even when nothing changed, so the wheel does not also scroll what lies
  // behind the knob.
  shell.capture_event();
}

}  // namespace

guikit::Sizing Knob::size() const {
  const bool caption = label.has_value() || show_value;
  return {guikit::Length::fixed(caption ? diameter + 12 : diameter),
          guikit::Length::fixed(caption ? diameter + 18 : diameter)};
}

guikit::Node Knob::layout(guikit::Tree&, const guikit::Limits& limits) {
  const guikit::Sizing s = size();
  return guikit::Node(limits.resolve(s, {s.width.pixels(), s.height.pixels()}));
}

void Knob::draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle&,
                guikit::Layout layout, guikit::Cursor, const Rectangle& viewport) const {
  // A knob without a parameter keeps its place in the layout but shows nothing and ignores events.
  if (!param.is_null())
    draw_knob(*this, tree.get<KnobState>(), renderer, layout.bounds(), viewport);
}

guikit::TreeTag Knob::tag() const {
  return guikit::TreeTag::of<KnobState>();
}

guikit::TreeState Knob::state() const {
  return guikit::TreeState::make<KnobState>();
}

// The centre is that of the face, not of the bounds, which are taller when there is a caption.
// With a diameter of 40 the ring has radius 20 - 6 = 14 and is hit from 12.5 to 15.5.
bool knob_ring_hit(const Knob& knob, const Rectangle& bounds, guikit::Cursor cursor) {
  if (knob.disabled || !knob.ring_param || !knob.mod_range || !cursor.is_available()) return false;
  const Point c{bounds.x + bounds.width / 2, bounds.y + knob.diameter / 2};
  const float r = cursor.position().distance(c);
  return std::abs(r - (knob.diameter / 2 - k_ring_inset)) <= k_ring_half_width;
}

void Knob::update(guikit::Tree& tree, const Event& event, guikit::Layout layout,
                  guikit::Cursor cursor, guikit::Shell& shell, const Rectangle&) {
  if (param.is_null()) return;
  KnobState& s = tree.get<KnobState>();
  const Rectangle bounds = layout.bounds();
  // This comes before the switch so that whatever event arrives first after disabling closes an
  // open gesture.
  if (disabled) {
    disabled_event(*this, s, shell);
    return;
  }
  switch (event.kind) {
    case EventKind::ModifiersChanged:
      s.modifiers = event.modifiers;
      break;
    case EventKind::CursorMoved:
      pointer_moved(*this, s, bounds, cursor, cursor.position(), shell);
      break;
    // The finger's position is wrapped as a cursor, so hover and drag run through the same code as
    // the mouse.
    case EventKind::FingerMoved:
      pointer_moved(*this, s, bounds, guikit::Cursor::available(event.position), event.position,
                    shell);
      break;
    // No move follows the pointer out of the window; while a button is held the cursor
    // stays where it was, and so does the hover.
    case EventKind::CursorLeft:
      track_hover(*this, s, bounds, cursor, shell);
      break;
    case EventKind::ButtonPressed:
      if (event.button == guikit::MouseButton::Left) pressed(*this, s, bounds, cursor, shell);
      break;
    case EventKind::FingerPressed:
      // A finger goes straight to the value drag, with no test for the ring or for assign mode.
      if (bounds.contains(event.position)) value_press(*this, s, event.position, false, shell);
      break;
    case EventKind::ButtonReleased:
      if (event.button == guikit::MouseButton::Left) released(*this, s, bounds, cursor, shell);
      break;
    case EventKind::FingerLifted:
    case EventKind::FingerLost:
      release_value_drag(*this, s, bounds.contains(event.position), shell);
      break;
    case EventKind::WheelScrolled:
      wheel(*this, s, bounds, cursor, event.scroll, shell);
      break;
    default:
      break;
  }
}

// Running drags are checked before the position, so the cursor keeps its shape when the pointer
// leaves the knob in mid-drag. After that assign mode comes before the ring and the ring before
// the body, the same order in which pressed picks its target.
Interaction Knob::mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                    guikit::Cursor cursor, const Rectangle&) const {
  if (disabled || param.is_null()) return Interaction::None;
  const KnobState& s = tree.get<KnobState>();
  const Rectangle bounds = layout.bounds();
  const bool over = cursor.is_over(bounds);
  const auto hidden = [](const DragCursor& d) { return d.mode() == DragCursor::Mode::Hidden; };
  if (s.ring_drag)
    return hidden(s.ring_drag->cursor) ? Interaction::Hidden : Interaction::ResizingVertically;
  if (s.pending && hidden(*s.pending)) return Interaction::Hidden;
  if (assign && over) return Interaction::ResizingVertically;
  if (knob_ring_hit(*this, bounds, cursor)) return Interaction::ResizingVertically;
  if (s.drag) return hidden(*s.drag) ? Interaction::Hidden : Interaction::Pointer;
  if (over) return Interaction::Pointer;
  return Interaction::None;
}

}  // namespace faceplate
