/*
 * Paints a knob as a cached face with an overlay and a caption on top. draw_knob boils the knob
 * and its state down to a KnobFaceKey and reuses the face geometry while the key and the square
 * stay the same. Anything the face depends on must therefore be part of that key, or a change
 * would not show. The overlay and the caption are built anew on each draw and may read the knob
 * directly. Values become angles through knob_angle throughout.
 */
#include "faceplate/widgets/knob_face.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace faceplate {

namespace {

using guikit::Color;
using guikit::Gradient;
using guikit::LineCap;
using guikit::LineJoin;
using guikit::Path;
using guikit::Point;
using guikit::Rectangle;
using guikit::Stroke;

constexpr float k_pi = std::numbers::pi_v<float>;
// An arc shorter than this (normalised) is not drawn.
constexpr float k_min_arc = 0.001f;
constexpr float k_hover_lift = 0.08f;

// Angle 0 points straight up and angles grow clockwise, because y is subtracted and runs downwards
// on screen.
Point on_circle(float cx, float cy, float radius, float angle) {
  return {cx + radius * std::sin(angle), cy - radius * std::cos(angle)};
}

Stroke round_stroke(guikit::Background style, float width) {
  return Stroke::solid(std::move(style), width, LineCap::Round, LineJoin::Round);
}

void dot(guikit::Frame& frame, Point at, float radius, Color color) {
  frame.fill(Path().circle(at, radius), color);
}

// Modulation decorations over the face, in face-square coordinates.
void draw_overlay(const Knob& knob, const KnobState& s, guikit::Frame& frame) {
  const float d = knob.diameter;
  // This radius has to agree with the one knob_ring_hit tests, or the ring could not be grabbed
  // where it is seen.
  const float cx = d / 2, cy = d / 2, ring = d / 2 - 6;
  const bool emphasis = s.ring_drag || s.ring_hovered || (knob.assign && s.hovered);
  if (knob.mod_range) {
    const KnobModRange& m = *knob.mod_range;
    // The ends may come in reversed, so they are sorted before the length is tested.
    const float lo = std::min(m.lo, m.hi), hi = std::max(m.lo, m.hi);
    // A single source lends the ring its colour; with several, or none, no one colour would fit
    // and a neutral one is used.
    const Color color = m.colors.size() == 1 ? m.colors.front() : theme::TEXT_MUTED;
    const float a = knob_angle(std::clamp(lo, 0.0f, 1.0f));
    // The length is taken before clamping, while the drawn ends are clamped so that the arc does
    // not run past the track. A range too short for an arc still shows as a dot.
    if (hi - lo > k_min_arc) {
      // The arc thickens only where there is something to drag, so a ring that is display only
      // does not invite a grab.
      const bool wide = emphasis && (knob.ring_param || knob.assign);
      frame.stroke(arc_path(cx, cy, ring, a, knob_angle(std::clamp(hi, 0.0f, 1.0f))),
                   round_stroke(color, wide ? 3.0f : 2.0f));
    } else {
      dot(frame, on_circle(cx, cy, ring, a), 2.0f, color);
    }
  }
  // Drawn after the range and slightly larger than its dot, so it stays visible on top.
  if (knob.live_value) {
    dot(frame, on_circle(cx, cy, ring, knob_angle(std::clamp(*knob.live_value, 0.0f, 1.0f))), 2.5f,
        theme::TEXT);
  }
  // Half a pixel inside the square, so that the one-pixel stroke is not cut off at the edge.
  const Path outline = Path().circle({cx, cy}, d / 2 - 0.5f);
  if (knob.outline) {
    frame.stroke(outline, round_stroke(knob.accent, 1.0f));
  } else if (knob.dashed_outline) {
    // Butt caps: round ones would add half the width to each end of every dash.
    frame.stroke(outline, Stroke::solid(*knob.dashed_outline, 1.0f).dashed({3.0f, 2.5f}));
  }
}

void draw_caption(const Knob& knob, const KnobFaceKey& key, guikit::Renderer& renderer,
                  const Rectangle& bounds, const Rectangle& viewport) {
  if (!knob.label && !knob.show_value) return;
  // A labelled knob swaps its label for the value while it is hovered or dragged. One without a
  // label shows the value all the time.
  const bool value_text = !knob.label || key.hot;
  guikit::Text text;
  text.size = knob.text_size;
  text.line_height = guikit::LineHeight::relative_to_size(1.3f);
  // The text may be twice as wide as the knob, so a long label or value can reach past the sides
  // without being squeezed into the bounds.
  text.bounds = {bounds.width * 2, 15.0f};
  text.align_x = guikit::Alignment::Center;
  text.align_y = guikit::Alignment::Center;
  Color color = theme::TEXT;
  if (value_text) {
    text.content =
        knob.param->normalized_value_to_string(knob.param->modulated_normalized_value(), true);
    text.font = guikit::Font::mono();
    color = key.disabled ? theme::HINT : key.dragging ? knob.accent : theme::TEXT;
  } else {
    text.content = std::string(*knob.label);
    text.font = knob.label_font;
    color = key.disabled ? theme::HINT : theme::TEXT_MUTED;
  }
  const float cx = bounds.x + bounds.width / 2;
  renderer.fill_text(text, {cx, bounds.y + knob.diameter + 10.5f}, color, viewport);
}

}  // namespace

// Maps 0..1 to three quarters of a turn: 0 gives 225 degrees at the lower left, 0.5 gives 360 at
// the top, and 1 gives 495, which is 135 at the lower right.
float knob_angle(float value) {
  return 5.0f * k_pi / 4.0f + value * 3.0f * k_pi / 2.0f;
}

// Builds the face from back to front, so the order of the fills matters. r is the radius of the
// track and value arc, and c that of the cap in the middle.
void knob_face_geometry(guikit::Frame& frame, const KnobFaceKey& style, float cx, float cy, float r,
                        float c) {
  // Track.
  frame.stroke(arc_path(cx, cy, r, knob_angle(0.0f), knob_angle(1.0f)),
               round_stroke(theme::MENU_SELECTED, 3.0f));
  // Value arc, from the start or (bipolar) from the top.
  const float start = style.bipolar ? 0.5f : 0.0f;
  // A bipolar value of 0.3 draws back from 0.5 towards the left. At the start value itself the arc
  // is skipped, as its round caps would leave a blot there.
  if (std::abs(style.value - start) > k_min_arc) {
    frame.stroke(arc_path(cx, cy, r, knob_angle(start), knob_angle(style.value)),
                 round_stroke(style.disabled ? theme::LAMP_OFF : style.accent, 3.0f));
  }
  // Well, with a shadow along its upper rim.
  const float well = c + 1.5f;
  const Path well_disc = Path().circle({cx, cy}, well);
  frame.fill(well_disc, theme::TROUGH);
  frame.fill(well_disc, vertical_gradient({{0.0f, guikit::k_black.with_alpha(0.55f)},
                                           {0.3f, guikit::k_transparent}}));
  // A dragged knob loses its drop shadow and looks pressed.
  if (!style.dragging)
    frame.fill(Path().circle({cx, cy + 1}, c), guikit::k_black.with_alpha(0.45f));
  const float lift = style.hot ? k_hover_lift : 0.0f;
  frame.fill(Path().circle({cx, cy}, c),
             vertical_gradient({{0.0f, mix_color(theme::FIELD_BG, guikit::k_white, lift)},
                                {1.0f, mix_color(theme::FACE_LOW, guikit::k_white, lift)}}));
  // Bevel: its stroke spans cy - c .. cy + c, the gradient's box.
  frame.stroke(Path().circle({cx, cy}, c - 0.5f),
               Stroke::solid(vertical_gradient({{0.0f, guikit::k_white.with_alpha(0.07f)},
                                                {0.5f, guikit::k_transparent},
                                                {1.0f, guikit::k_black.with_alpha(0.28f)}}),
                             1.0f, LineCap::Butt, LineJoin::Miter));
  // Disabled takes precedence over dragging, as it does in the caption.
  const Color pointer = style.disabled ? theme::HINT : style.dragging ? style.accent : theme::TEXT;
  frame.stroke(Path::line({cx, cy}, on_circle(cx, cy, 0.7f * c, knob_angle(style.value))),
               round_stroke(pointer, 2.0f));
}

void draw_knob(const Knob& knob, const KnobState& s, guikit::Renderer& renderer,
               const Rectangle& bounds, const Rectangle& viewport) {
  const float d = knob.diameter;
  // The face is centred across the bounds and sits at their top, leaving the rest of the height to
  // the caption.
  const Rectangle square{bounds.x + bounds.width / 2 - d / 2, bounds.y, d, d};
  const bool dragging = s.drag.has_value() && !knob.disabled;
  const bool hovered = s.hovered && !knob.disabled;
  // The value is the modulated one, so the pointer and arc follow modulation and the face is
  // rebuilt as it moves. Hover and drag are masked when the knob is disabled.
  const KnobFaceKey key{
      knob.accent,
      std::clamp(static_cast<float>(knob.param->modulated_normalized_value()), 0.0f, 1.0f),
      hovered || dragging,
      dragging,
      knob.disabled,
      knob.bipolar};
  KnobFaceCache& face = s.face_cache;
  if (face.key != key || face.square != square) {
    face.cache.clear();
    face.key = key;
    face.square = square;
  }
  // With a diameter of 48 the track has radius 21, the cap 15.5 and the well 17, which leaves the
  // modulation ring at 18 just between well and track. The geometry starts at 0, 0 and is moved
  // into place below.
  const guikit::Geometry& geometry = face.cache.draw(
      renderer, square.size(),
      [&](guikit::Frame& f) { knob_face_geometry(f, key, d / 2, d / 2, d / 2 - 3, d / 2 - 8.5f); });
  renderer.draw_geometry(geometry, square.position());
  if (!knob.disabled && (knob.mod_range || knob.outline || knob.dashed_outline)) {
    guikit::Frame overlay(renderer, square);
    draw_overlay(knob, s, overlay);
  }
  draw_caption(knob, key, renderer, bounds, viewport);
}

}  // namespace faceplate
