/*
 * Draws and runs an on/off button that shows either a dot with a label or, when no label was set,
 * a power symbol. One of two metric tables, normal or compact, drives both the reported size and
 * the drawing, so the two stay in step. A press flips the parameter through the shell's messages
 * at once, and the pressed flag in the tree only holds the face down until the release. Whether
 * the button looks on comes from the parameter at each draw, not from stored state.
 */
#include "faceplate/widgets/power_toggle.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/pointer_input.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"

#include <cmath>

namespace faceplate {

namespace {

constexpr float k_disabled_alpha = 0.4f;
constexpr float k_hover_lift = 0.08f;
// The power ring, clockwise from 12 o'clock: open by about 79 degrees at the top.
constexpr float k_ring_start = 0.6911504f;
// This is a full turn minus k_ring_start, which centres the gap on 12 o'clock; change the two
// together.
constexpr float k_ring_end = 5.5920353f;

struct Metrics {
  float face_height;
  float radius;
  float text_size;
  float dot_x;
  float dot_radius;
  float text_x;
  float label_padding;  // added to the label's width
};

// The padding is text_x plus the right margin: 20 + 9 here, 16 + 7 in the compact table. A new
// text_x needs a matching padding.
constexpr Metrics k_normal{22.0f, 5.0f, 11.0f, 11.5f, 2.5f, 20.0f, 29.0f};
constexpr Metrics k_compact{18.0f, 4.0f, 10.5f, 9.0f, 2.0f, 16.0f, 23.0f};

}  // namespace

PowerToggle::PowerToggle(plugkit::ParamRef param) : param_(param) {}

// The setters work on a temporary and return a reference to that same object, so a chain has to be
// consumed within its own expression.
PowerToggle&& PowerToggle::label(std::string text) && {
  label_ = std::move(text);
  return std::move(*this);
}

PowerToggle&& PowerToggle::color(guikit::Color color) && {
  color_ = color;
  return std::move(*this);
}

PowerToggle&& PowerToggle::compact(bool compact) && {
  compact_ = compact;
  return std::move(*this);
}

PowerToggle&& PowerToggle::disabled(bool disabled) && {
  disabled_ = disabled;
  return std::move(*this);
}

guikit::Size PowerToggle::fixed_size() const {
  const Metrics& m = compact_ ? k_compact : k_normal;
  // The normal face sits in a spare pixel's extra height so it can drop when pressed.
  const float height = compact_ ? m.face_height : m.face_height + 1.0f;
  // Without a label the face is square. An empty string still counts as a label and takes the
  // other path, here and in draw.
  if (!label_) return {m.face_height, height};
  return {std::ceil(estimate_text_width(*label_, m.text_size) + m.label_padding), height};
}

guikit::Sizing PowerToggle::size() const {
  const guikit::Size s = fixed_size();
  return {guikit::Length::fixed(s.width), guikit::Length::fixed(s.height)};
}

guikit::Node PowerToggle::layout(guikit::Tree&, const guikit::Limits&) {
  return guikit::Node(fixed_size());
}

guikit::TreeTag PowerToggle::tag() const {
  return guikit::TreeTag::of<PowerToggleState>();
}

guikit::TreeState PowerToggle::state() const {
  return guikit::TreeState::make<PowerToggleState>();
}

void PowerToggle::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                         guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  PowerToggleState& s = tree.get<PowerToggleState>();
  if (disabled_) {
    if (s.hovered || s.pressed) {
      // Clears the press as well as the hover, since the release that would normally end the press
      // is ignored while disabled.
      s = PowerToggleState();
      shell.request_redraw();
    }
    return;
  }
  const guikit::Rectangle bounds = layout.bounds();
  // A true result ends the handling here, so that event can't also press or release the button.
  if (follow_hover(s.hovered, event, cursor, bounds, shell)) return;
  if (is_press_over(event, cursor, bounds)) {
    flip_switch(shell.messages(), param_);
    s.pressed = true;
    shell.request_redraw();
    shell.capture_event();
  } else if (is_release(event) && s.pressed) {
    // The release counts wherever the pointer is, so dragging off the face before letting go
    // doesn't leave it held down.
    s.pressed = false;
    shell.request_redraw();
  }
}

guikit::Interaction PowerToggle::mouse_interaction(const guikit::Tree& tree, guikit::Layout,
                                                   guikit::Cursor, const guikit::Rectangle&) const {
  return tree.get<PowerToggleState>().hovered && !disabled_ ? guikit::Interaction::Pointer
                                                            : guikit::Interaction::None;
}

void PowerToggle::draw(const guikit::Tree& tree, guikit::Renderer& renderer,
                       const guikit::DrawStyle&, guikit::Layout layout, guikit::Cursor,
                       const guikit::Rectangle& viewport) const {
  const PowerToggleState& s = tree.get<PowerToggleState>();
  const Metrics& m = compact_ ? k_compact : k_normal;
  const guikit::Rectangle b = layout.bounds();
  // The value the sound has now, host modulation included.
  const bool on = param_->modulated_normalized_value() > 0.5f;
  // Pressing a button that is on turns the parameter off, yet the face stays down until the
  // release; only the dot or symbol follows the parameter straight away.
  const bool down = on || s.pressed;
  const bool hovered = s.hovered && !disabled_;
  const float a = disabled_ ? k_disabled_alpha : 1.0f;
  // The drop uses the extra pixel from fixed_size: 1 + 22 fills the 23-pixel height. The compact
  // face has no such pixel and stays put. The contents move along because cy is taken from top.
  const float top = down && !compact_ ? b.y + 1.0f : b.y;
  const float cy = top + m.face_height / 2.0f;

  const float t = hovered ? k_hover_lift : 0.0f;
  const guikit::Color light = mix_color(theme::FIELD_BG, guikit::k_white, t);
  const guikit::Color dark = mix_color(theme::FACE_LOW, guikit::k_white, t);
  const guikit::Rectangle face{b.x, top, b.width, m.face_height};
  if (down) {
    draw_gradient_face(renderer, face, m.radius, light, dark, a);
  } else {
    draw_raised_face(renderer, face, m.radius, light, dark, a);
  }

  if (!label_) {
    draw_power_symbol(renderer, b, cy, on, hovered);
    return;
  }
  // Scaling the colour's own alpha keeps a translucent colour_ translucent when the button is
  // enabled and dims it further when disabled.
  const guikit::Color dot = on ? color_.with_alpha(color_.a * a) : theme::LAMP_OFF.with_alpha(a);
  fill_dot(renderer, b.x + m.dot_x, cy, m.dot_radius, dot);
  const guikit::Color text = (on || hovered ? theme::TEXT : theme::TEXT_MUTED).with_alpha(a);
  draw_text_label(renderer, *label_, guikit::Font::geist(), m.text_size, b.x + m.text_x, cy,
                  guikit::Alignment::Start, text, viewport);
}

void PowerToggle::draw_power_symbol(guikit::Renderer& renderer, const guikit::Rectangle& b,
                                    float cy, bool on, bool hovered) const {
  const float a = disabled_ ? k_disabled_alpha : 1.0f;
  const float r = 0.24f * (compact_ ? k_compact : k_normal).face_height;
  const float x = b.x + b.width / 2.0f;
  // The stem rises 1.15 r above the ring's centre while the ring reaches only r below it, so
  // moving down by 0.08 r roughly centres the whole symbol on cy.
  const float y = cy + 0.08f * r;
  const guikit::Path ring = arc_path(x, y, r, k_ring_start, k_ring_end);
  const PathBox ring_box{x - r, y - r, x + r, y + r};
  const auto stroke_both = [&](float width, guikit::Color color) {
    stroke_path(renderer, ring, ring_box, width, color);
    stroke_line(renderer, x, y - 1.15f * r, x, y - 0.05f * r, width, color);
  };
  const guikit::Color icon = on ? color_.with_alpha(color_.a * a)
                                : (hovered ? theme::TEXT_MUTED : theme::TEXT_DIM).with_alpha(a);
  // The wide, faint pass is a glow and has to come before the thin stroke, which is painted over
  // it.
  if (on && !disabled_) stroke_both(4.0f, color_.with_alpha(0.1f));
  stroke_both(1.6f, icon);
}

}  // namespace faceplate
