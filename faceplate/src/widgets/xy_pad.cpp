/*
 * Edits two float parameters at once by dragging a dot over a rectangular pad. Pointer events
 * enter through update, which hands them to press, drag and release; these turn positions into
 * normalized values and queue parameter messages on the shell. A drag is bracketed: press sends
 * begin for both parameters and opens their gestures, release sends end and closes them, and
 * XyPadState holds what must last between the events. Drawing and editing both take their area
 * from pad_of, so the dot and the pointer use the same mapping. Without both parameters the widget
 * neither reacts nor draws.
 */
#include "faceplate/widgets/xy_pad.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"

#include <guikit/shell.hpp>

#include <algorithm>
#include <cmath>

namespace faceplate {

namespace {

using guikit::Color;
using guikit::EventKind;
using guikit::Point;
using guikit::Rectangle;

// Margin on each side of the pad; the range labels are drawn in it.
constexpr float k_inset = 16.0f;
// Shift moves the values by this much per pad size of pointer travel.
constexpr float k_fine = 0.1f;
constexpr float k_wheel_line = 0.03f;
constexpr float k_wheel_pixels_per_line = 40.0f;
// Shown values closer than this to the stored ones draw no modulation offset.
constexpr float k_shown_tolerance = 0.002f;
constexpr Color k_offset_line{0.796f, 0.388f, 0.714f, 0.7f};

// The size is kept at 1 or more because values_at and drag divide by it.
Rectangle pad_of(const Rectangle& b) {
  return {b.x + k_inset, b.y + k_inset, std::max(b.width - 2 * k_inset, 1.0f),
          std::max(b.height - 2 * k_inset, 1.0f)};
}

// Screen y grows downwards while values grow upwards, hence 1 - v: v = 1 is the top edge.
Point point_of(const Rectangle& pad, float u, float v) {
  return {pad.x + u * pad.width, pad.y + (1 - v) * pad.height};
}

// The inverse of point_of, clamped, so a pointer beyond the pad gives the value of the nearest
// edge.
std::pair<float, float> values_at(const Rectangle& pad, Point p) {
  return {std::clamp((p.x - pad.x) / pad.width, 0.0f, 1.0f),
          std::clamp(1 - (p.y - pad.y) / pad.height, 0.0f, 1.0f)};
}

std::string value_text(const plugkit::FloatParam& p, float normalized) {
  return p.normalized_value_to_string(normalized, true);
}

// A double click resets both parameters and starts no drag, so the release that follows it finds
// dragging false and sends nothing. Any other click begins an edit that release must end.
void press(const XyPad& pad, XyPadState& s, const Rectangle& area, Point at, guikit::Shell& shell) {
  MessageList& list = shell.messages();
  // The previous click goes in so that the new one can be recognised as its second half.
  s.last_click = guikit::Click::make(at, guikit::MouseButton::Left, shell.now(), s.last_click);
  if (s.last_click->kind() == guikit::Click::Kind::Double) {
    reset_to_default(list, *pad.x_param);
    reset_to_default(list, *pad.y_param);
  } else {
    // Begin goes into the list ahead of the first set, so the jump to the pressed point belongs to
    // the same edit as the drag.
    list.emplace_back(ParamMessage::begin(*pad.x_param));
    list.emplace_back(ParamMessage::begin(*pad.y_param));
    s.x_gesture.open(*pad.x_param);
    s.y_gesture.open(*pad.y_param);
    if (s.modifiers.shift()) {
      // A fine drag starts where the values stand: the dot does not jump.
      s.drag_x = pad.x_param->normalized_value();
      s.drag_y = pad.y_param->normalized_value();
    } else {
      std::tie(s.drag_x, s.drag_y) = values_at(area, at);
      set_param_if_changed(list, *pad.x_param, s.drag_x);
      set_param_if_changed(list, *pad.y_param, s.drag_y);
    }
    s.dragging = true;
    s.last = at;
  }
  shell.capture_event();
  shell.request_redraw();
}

// With Shift held, pointer travel is added to the drag values at a tenth of the normal rate: 50
// pixels on a pad 200 wide add 50 * 0.1 / 200 = 0.025. Without it, the values are read straight
// from the pointer position. The running values live in the state, so small steps add up there and
// do not depend on what the parameter stores.
void drag(const XyPad& pad, XyPadState& s, const Rectangle& area, Point at, guikit::Shell& shell) {
  if (s.modifiers.shift()) {
    s.drag_x = std::clamp(s.drag_x + (at.x - s.last.x) * k_fine / area.width, 0.0f, 1.0f);
    s.drag_y = std::clamp(s.drag_y - (at.y - s.last.y) * k_fine / area.height, 0.0f, 1.0f);
  } else {
    std::tie(s.drag_x, s.drag_y) = values_at(area, at);
  }
  // Updated in both modes, so pressing Shift in mid-drag measures from the latest position and
  // causes no jump.
  s.last = at;
  set_param_if_changed(shell.messages(), *pad.x_param, s.drag_x);
  set_param_if_changed(shell.messages(), *pad.y_param, s.drag_y);
  shell.capture_event();
  shell.request_redraw();
}

void release(const XyPad& pad, XyPadState& s, guikit::Shell& shell) {
  s.dragging = false;
  shell.messages().emplace_back(ParamMessage::end(*pad.x_param));
  shell.messages().emplace_back(ParamMessage::end(*pad.y_param));
  s.x_gesture.close();
  s.y_gesture.close();
  shell.capture_event();
  shell.request_redraw();
}

// One wheel event is one complete edit with its own begin and end. Pixel deltas are first turned
// into lines: 80 pixels are 2 lines, which add 0.06 to the normalized value.
void wheel(plugkit::FloatParam& param, const guikit::ScrollDelta& delta, guikit::Shell& shell) {
  const float lines =
      delta.unit == guikit::ScrollDelta::Unit::Pixels ? delta.y / k_wheel_pixels_per_line : delta.y;
  const float t =
      std::clamp(static_cast<float>(param.normalized_value()) + lines * k_wheel_line, 0.0f, 1.0f);
  MessageList& list = shell.messages();
  list.emplace_back(ParamMessage::begin(param));
  set_param_if_changed(list, param, t);
  list.emplace_back(ParamMessage::end(param));
  shell.capture_event();
}

}  // namespace

guikit::Element<ParamMessage> XyPad::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

guikit::Node XyPad::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node(limits.resolve(size(), {width.pixels(), height.pixels()}));
}

guikit::TreeTag XyPad::tag() const {
  return guikit::TreeTag::of<XyPadState>();
}

guikit::TreeState XyPad::state() const {
  return guikit::TreeState::make<XyPadState>();
}

void XyPad::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                   guikit::Cursor cursor, guikit::Shell& shell, const Rectangle&) {
  if (!x_param || !y_param) return;
  XyPadState& s = tree.get<XyPadState>();
  const Rectangle b = layout.bounds();
  const Rectangle area = pad_of(b);
  // Hover covers the whole widget, margin included; a press in the margin is clamped to the pad's
  // edge by values_at.
  const bool over = cursor.is_over(b);
  if (over != s.hovered) {
    s.hovered = over;
    shell.request_redraw();
  }
  switch (event.kind) {
    case EventKind::ModifiersChanged:
      s.modifiers = event.modifiers;
      break;
    case EventKind::ButtonPressed:
      if (event.button == guikit::MouseButton::Left && s.hovered)
        press(*this, s, area, cursor.position(), shell);
      break;
    case EventKind::CursorMoved:
      // Hover is not asked for here, so a drag goes on when the pointer leaves the widget.
      if (s.dragging) drag(*this, s, area, cursor.position(), shell);
      break;
    case EventKind::ButtonReleased:
      if (event.button == guikit::MouseButton::Left && s.dragging) release(*this, s, shell);
      break;
    case EventKind::WheelScrolled:
      // Ignored during a drag, so a wheel edit cannot be nested inside an open one.
      if (s.hovered && !s.dragging && wheel_param) wheel(*wheel_param, event.scroll, shell);
      break;
    default:
      break;
  }
}

guikit::Interaction XyPad::mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                             guikit::Cursor cursor, const Rectangle&) const {
  // Tested before the position, so the grabbing cursor stays while a drag runs outside the bounds.
  if (tree.get<XyPadState>().dragging) return guikit::Interaction::Grabbing;
  if (cursor.is_over(layout.bounds())) return guikit::Interaction::Crosshair;
  return guikit::Interaction::None;
}

void XyPad::draw(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                 guikit::Layout layout, guikit::Cursor, const Rectangle& viewport) const {
  if (!x_param || !y_param) return;
  const XyPadState& s = tree.get<XyPadState>();
  const Rectangle b = layout.bounds();
  const Rectangle pad = pad_of(b);
  const float base_x = x_param->normalized_value(), base_y = y_param->normalized_value();
  // The dot stands at the shown values when they are given, otherwise at the stored ones.
  const float px = shown_x.value_or(base_x), py = shown_y.value_or(base_y);
  const Point dot = point_of(pad, px, py);
  const bool hot = s.hovered || s.dragging;

  draw_graph_well(r, b);
  for (const float k : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    const Color line = k == 0.5f ? theme::MENU_SELECTED : theme::SURFACE;
    fill_rect(r, {pad.x + k * pad.width - 0.5f, pad.y, 1, pad.height}, line);
    fill_rect(r, {pad.x, pad.y + k * pad.height - 0.5f, pad.width, 1}, line);
  }
  // The layer clips the two halos to the pad when the dot is near an edge.
  r.with_layer(pad, [&] {
    fill_dot(r, dot.x, dot.y, s.dragging ? 39.0f : 30.0f, color.with_alpha(0.05f));
    fill_dot(r, dot.x, dot.y, s.dragging ? 26.0f : 20.0f, color.with_alpha(0.08f));
  });
  const Color guide = color.with_alpha(0.45f);
  fill_rect(r, {pad.x, dot.y - 0.5f, dot.x - pad.x, 1}, guide);
  fill_rect(r, {dot.x - 0.5f, dot.y, 1, pad.bottom() - dot.y}, guide);
  // A shown value that differs from the stored one gets a ring at the stored point and a line from
  // there to the dot.
  if (std::abs(px - base_x) > k_shown_tolerance || std::abs(py - base_y) > k_shown_tolerance) {
    const Point base = point_of(pad, base_x, base_y);
    stroke_line(r, base.x, base.y, dot.x, dot.y, 1.5f, k_offset_line);
    stroke_circle(r, base.x, base.y, 5.0f, 1.5f, theme::TEXT_MUTED);
  }
  if (hot) stroke_circle(r, dot.x, dot.y, 13.5f, 1.5f, color.with_alpha(s.dragging ? 0.85f : 0.5f));
  fill_dot(r, dot.x, dot.y, s.dragging ? 7.5f : 6.0f, color);

  const guikit::Font mono = guikit::Font::mono();
  const float label_y = b.y + b.height - 8;
  draw_text_label(r, value_text(*x_param, 0), mono, 9, pad.x, label_y, guikit::Alignment::Start,
                  theme::HINT, viewport);
  draw_text_label(r, value_text(*x_param, 1), mono, 9, pad.right(), label_y, guikit::Alignment::End,
                  theme::HINT, viewport);
  draw_text_label(r, value_text(*y_param, 1), mono, 9, b.x + 4, pad.y + 6, guikit::Alignment::Start,
                  theme::HINT, viewport);
  draw_text_label(r, value_text(*y_param, 0), mono, 9, b.x + 4, pad.bottom() - 6,
                  guikit::Alignment::Start, theme::HINT, viewport);

  if (!hot) return;
  const std::string lines[2] = {x_label + "  " + value_text(*x_param, px),
                                y_label + "  " + value_text(*y_param, py)};
  const float bw =
      16 + std::max(estimate_text_width(lines[0], 11), estimate_text_width(lines[1], 11));
  // The readout goes 18 to the right of the dot, or to the left when it would pass the right edge,
  // and is then held 4 inside the left edge. Vertically it sits above the dot, or below when there
  // is no room above: a dot 50 under the widget's top gives by = -4 from that top, so it moves to
  // 66.
  float bx = dot.x + 18;
  if (bx + bw > b.x + b.width - 4) bx = dot.x - 18 - bw;
  bx = std::max(bx, b.x + 4);
  float by = dot.y - 54;
  if (by < b.y + 4) by = dot.y + 16;
  fill_rounded(r, {bx, by, bw, 42}, 6, theme::SURFACE.with_alpha(0.96f));
  const guikit::Font medium = guikit::Font::mono(guikit::Weight::Medium);
  for (int i = 0; i < 2; ++i) {
    draw_text_label(r, lines[i], medium, 11, bx + 8, by + 13 + 16 * i, guikit::Alignment::Start,
                    theme::TEXT, viewport);
  }
}

}  // namespace faceplate
