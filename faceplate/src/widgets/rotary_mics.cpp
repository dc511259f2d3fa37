/*
 * Draws a rotor seen from above with two microphones placed symmetrically around it, and lets
 * either one be dragged to set distance and spread together. All positions are in rotor units, and
 * geometry picks the scale and centre that fit them into the bounds. Because that fit depends on
 * the distance and spread being edited, update freezes it in the tree state on a press and drops
 * it on release. Paint and update both prefer the frozen fit, so the picture and the hit points
 * agree.
 */
#include "faceplate/widgets/rotary_mics.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
// Room kept in the picture left of the rotor centre and around it, rotor units.
constexpr float k_left_reach = 0.38f;
constexpr float k_margin = 0.12f;
constexpr float k_min_reach = 0.15f;
constexpr float k_horn_radius = 0.15f;
constexpr float k_drum_radius = 0.05f;

// The drawn distance (0.4..2) and half angle (radians) of the microphones.
float drawn_distance(float distance) {
  return std::clamp(distance, 0.4f, 2.0f);
}
// The spread is the full angle between the microphones, so 90 degrees puts each one 45 degrees off
// the axis.
float half_angle(float spread) {
  return std::clamp(spread, 0.0f, 180.0f) * k_pi / 180.0f * 0.5f;
}

}  // namespace

RotaryMics::Geometry RotaryMics::geometry(const guikit::Rectangle& b) const {
  const float d = drawn_distance(distance);
  const float theta = half_angle(spread);
  // The picture runs from 0.38 left of the rotor centre to reach on its right, and half above and
  // below. The minimum keeps room for the horn circle when the microphones lie close to the axis.
  const float reach = std::max(d, k_min_reach) + k_margin;
  const float half = std::max(d * std::sin(theta), k_min_reach) + k_margin;
  const float aw = std::max(b.width - 16.0f, 1.0f);
  const float ah = std::max(b.height - 16.0f, 1.0f);
  const float across = aw / (k_left_reach + reach);
  const float up = ah / (2.0f * half);
  // A NaN spread makes half and up NaN; the scale then comes from the width alone.
  const float scale = std::isnan(up) ? across : std::min(across, up);
  // Shifts the rotor left so that the uneven picture is centred. At distance 1, reach is 1.12;
  // with bounds 166 wide and a scale of 100, cx is 8 + 75 - 37 = 46, and the picture spans 8 to
  // 158, leaving 8 pixels on each side.
  return {b.x + 8.0f + aw / 2.0f - (reach - k_left_reach) * scale / 2.0f, b.y + 8.0f + ah / 2.0f,
          scale, half};
}

std::array<guikit::Point, 2> RotaryMics::mic_points(const Geometry& g) const {
  const float d = drawn_distance(distance);
  const float theta = half_angle(spread);
  const float x = g.cx + d * std::cos(theta) * g.scale;
  const float dy = d * std::sin(theta) * g.scale;
  // The order matters: paint compares these indices with the hovered and dragged ones, and update
  // passes the points on in this order. The lower microphone comes first, as y grows downwards.
  return {guikit::Point{x, g.cy + dy}, guikit::Point{x, g.cy - dy}};
}

guikit::Element<ParamMessage> RotaryMics::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

guikit::TreeTag RotaryMics::tag() const {
  return guikit::TreeTag::of<State>();
}

guikit::TreeState RotaryMics::state() const {
  return guikit::TreeState::make<State>();
}

void RotaryMics::paint(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                       guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const State& state = tree.get<State>();
  const guikit::Rectangle bounds = layout.bounds();
  const Geometry g = state.frozen ? *state.frozen : geometry(bounds);
  const float s = g.scale;
  draw_graph_well(r, bounds);
  fill_rect(r, {g.cx - 0.26f * s - 0.5f, g.cy - g.half_height * s, 1.0f, 2.0f * g.half_height * s},
            theme::LAMP_OFF);

  const bool interactive = distance_param != nullptr;
  const auto mics = mic_points(g);
  for (std::size_t k = 0; k < mics.size(); ++k) {
    const guikit::Point m = mics[k];
    stroke_line(r, g.cx, g.cy, m.x, m.y, 1.0f, color.with_alpha(0.25f));
    if (!interactive) {
      fill_dot(r, m.x, m.y, 4.0f, theme::TEXT_MUTED);
      continue;
    }
    const HandleDragState& drag = state.gesture.drag;
    // During a drag only the dragged microphone is ringed, even if the pointer passes over the
    // other.
    const bool ringed = drag.dragging ? drag.dragging == k : drag.hovered == k;
    if (ringed) stroke_circle(r, m.x, m.y, 9.0f, 1.5f, color.with_alpha(0.6f));
    fill_dot(r, m.x, m.y, 5.0f, color);
  }

  stroke_circle(r, g.cx, g.cy, k_horn_radius * s, 1.5f, color.with_alpha(0.8f));
  stroke_circle(r, g.cx, g.cy, k_drum_radius * s, 1.5f, color.with_alpha(0.5f));
  if (rotor_phases) {
    struct Rotor {
      float phase;
      float radius;
      float width;
      float alpha;
    };
    const Rotor rotors[] = {{rotor_phases->first, k_horn_radius, 2.5f, 1.0f},
                            {rotor_phases->second, k_drum_radius, 2.0f, 0.7f}};
    for (const Rotor& rotor : rotors) {
      // Phases are in turns: 0.25 points straight down on the screen, so a growing phase turns
      // clockwise.
      const float a = rotor.phase * 2.0f * k_pi;
      const float ex = g.cx + rotor.radius * s * std::cos(a);
      const float ey = g.cy + rotor.radius * s * std::sin(a);
      stroke_line(r, g.cx, g.cy, ex, ey, rotor.width, color.with_alpha(rotor.alpha));
      fill_dot(r, ex, ey, 3.0f, color.with_alpha(rotor.alpha));
    }
  }
  fill_dot(r, g.cx, g.cy, 2.0f, color);
}

void RotaryMics::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                        guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  if (!distance_param) return;
  State& state = tree.get<State>();
  const guikit::Rectangle bounds = layout.bounds();
  const Geometry g = state.frozen ? *state.frozen : geometry(bounds);
  const auto mics = mic_points(g);
  // Both microphones edit the same pair.
  const HandleParams pair{distance_param, spread_param};
  const HandleParams params[] = {pair, pair};
  const std::optional<HandleEvent> result =
      handle_gestures(state.gesture, event, cursor, bounds, mics, params, shell);
  if (!result) return;
  switch (result->kind) {
    case HandleEvent::Kind::Pressed:
      // Without this, each change of distance would rescale the picture under the pointer, and the
      // same pointer position would then mean another distance.
      state.frozen = g;
      break;
    case HandleEvent::Kind::Released:
      state.frozen.reset();
      break;
    case HandleEvent::Kind::Dragged: {
      auto [distance_p, spread_p] = state.gesture.params;
      MessageList& list = shell.messages();
      const float u = (result->position.x - g.cx) / g.scale;
      const float w = (result->position.y - g.cy) / g.scale;
      // Turns the pointer back into polar form. At u = 1, w = 1 the distance is about 1.41 and the
      // spread 2 * 45 = 90 degrees.
      set_param_if_changed(list, *distance_p, distance_p->range().normalize(std::hypot(u, w)));
      if (spread_p) {
        const float degrees =
            std::clamp(2.0f * std::atan2(std::fabs(w), u) * 180.0f / k_pi, 0.0f, 180.0f);
        set_param_if_changed(list, *spread_p, spread_p->range().normalize(degrees));
      }
      break;
    }
    case HandleEvent::Kind::DoubleClicked:
    case HandleEvent::Kind::HoverChanged:
      break;
  }
}

guikit::Interaction RotaryMics::mouse_interaction(const guikit::Tree& tree, guikit::Layout,
                                                  guikit::Cursor, const guikit::Rectangle&) const {
  if (!distance_param) return guikit::Interaction::None;
  return handle_interaction(tree.get<State>().gesture.drag);
}

}  // namespace faceplate
