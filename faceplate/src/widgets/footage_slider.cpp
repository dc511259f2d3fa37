/*
 * A vertical slider for one parameter, drawn with a plain or a coloured cap. track_of gives the
 * geometry that both input and drawing use: update passes value_at to update_slider to turn a
 * pointer position into a value, and draw does the reverse to place the cap. The two must stay
 * inverses, or the cap will not sit under the pointer. Without a parameter the slider draws
 * nothing and takes no input.
 */
#include "faceplate/widgets/footage_slider.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"
#include "slider_input.hpp"
#include "slider_look.hpp"

#include <algorithm>

namespace faceplate {

namespace {

using guikit::Color;
using guikit::Rectangle;

constexpr float k_cap_height = 12.0f;

struct Track {
  float top = 0.0f;
  float length = 0.0f;
  float cx = 0.0f;
};

Track track_of(const FootageSlider& s, const Rectangle& b) {
  // Without a cap colour the value text sits above the track.
  const float pad = s.cap_color ? 0.0f : 15.0f;
  // Leaves 6 pixels above the track and 22 below it for the bottom text. At height 120 without a
  // cap colour, the track starts at 21 and is 77 long. A slider too short for this gets length 0.
  return {b.y + pad + 6, std::max(b.height - pad - 28, 0.0f), b.x + b.width / 2};
}

float value_at(const FootageSlider& s, const Track& t, guikit::Point p) {
  // A track without length has no positions to tell apart, and the division below would be by
  // zero.
  if (t.length <= 0.0f) return 0.0f;
  const float v = std::clamp((p.y - t.top) / t.length, 0.0f, 1.0f);
  // y grows downwards, so a quarter of the way down is 0.75 normally and 0.25 when inverted.
  return s.inverted ? v : 1.0f - v;
}

}  // namespace

guikit::Node FootageSlider::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node(limits.resolve(size(), {width.pixels(), height.pixels()}));
}

guikit::TreeTag FootageSlider::tag() const {
  return guikit::TreeTag::of<FootageSlider>();
}

guikit::TreeState FootageSlider::state() const {
  return guikit::TreeState::make<SliderState>();
}

void FootageSlider::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                           guikit::Cursor cursor, guikit::Shell& shell, const Rectangle&) {
  if (!param) return;
  const Rectangle b = layout.bounds();
  const Track t = track_of(*this, b);
  // The sign gives the direction in which the value grows along y, in step with value_at. The
  // lambda holds references to locals, so it must not be kept after this call.
  const SliderTrack track{b, t.length, inverted ? 1.0f : -1.0f,
                          [&](guikit::Point p) { return value_at(*this, t, p); }};
  update_slider(tree.get<SliderState>(), *param, disabled, track, event, cursor, shell);
}

guikit::Interaction FootageSlider::mouse_interaction(const guikit::Tree& tree,
                                                     guikit::Layout layout, guikit::Cursor cursor,
                                                     const Rectangle&) const {
  return slider_interaction(tree.get<SliderState>(), disabled || !param, layout.bounds(), cursor);
}

void FootageSlider::draw(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                         guikit::Layout layout, guikit::Cursor, const Rectangle& viewport) const {
  if (!param) return;
  const SliderState& s = tree.get<SliderState>();
  const Rectangle b = layout.bounds();
  const Track t = track_of(*this, b);
  const float v = std::clamp(static_cast<float>(param->normalized_value()), 0.0f, 1.0f);
  // A slider disabled in the middle of a drag loses its active look at once, even while the state
  // still says dragging.
  const bool dragging = s.dragging && !disabled;
  const bool hot = (s.hovered || s.dragging) && !disabled;
  const SliderLook look = slider_look(color, dragging, dimmed, disabled);
  const float a = look.alpha;

  // m is the cap's centre. For a value of 0.25 on a track of 80 it is 60 below the top, or 20 when
  // inverted.
  const float m = inverted ? t.top + v * t.length : t.top + (1 - v) * t.length;
  draw_trough(r, {t.cx - 3, t.top - 3, 6, t.length + 6}, 3, a);
  // The fill runs from the end where the value is 0 to the cap: the top when inverted, otherwise
  // the bottom.
  const float s0 = inverted ? t.top : m, e0 = inverted ? m : t.top + t.length;
  fill_rounded(r, {t.cx - 2, s0 - 2, 4, e0 - s0 + 4}, 2, look.fill);

  const float cap_w = cap_color ? 22.0f : 24.0f;
  const Rectangle cap{t.cx - cap_w / 2, m - k_cap_height / 2, cap_w, k_cap_height};
  Color top = k_handle_top, bottom = k_handle_bottom;
  if (cap_color) {
    const Color c = disabled ? theme::HINT : *cap_color;
    top = mix_color(c, guikit::k_white, 0.15f);
    bottom = mix_color(c, guikit::k_black, 0.13f);
  }
  // Weighted brightness of the cap's top colour decides the grip lines: pure green scores 0.587
  // and counts as light, pure blue 0.114 as dark. A light cap gets a dark line over a pale one, a
  // dark cap a single pale line.
  const bool light = !cap_color || 0.299f * top.r + 0.587f * top.g + 0.114f * top.b > 0.5f;
  const float lift = hot ? k_hover_lift : 0.0f;
  draw_raised_face(r, cap, 3, mix_color(top, guikit::k_white, lift),
                   mix_color(bottom, guikit::k_white, lift), a);
  fill_rect(r, {cap.x + 3, cap.y, cap_w - 6, 1},
            guikit::k_white.with_alpha((cap_color ? 0.07f : 0.22f) * a));
  if (light) {
    fill_rect(r, {cap.x + 3, m - 0.5f, cap_w - 6, 1}, guikit::k_black.with_alpha(0.5f * a));
    fill_rect(r, {cap.x + 3, m + 0.5f, cap_w - 6, 1}, guikit::k_white.with_alpha(0.3f * a));
  } else {
    fill_rect(r, {cap.x + 3, m - 0.5f, cap_w - 6, 1}, guikit::k_white.with_alpha(0.45f * a));
  }
  if (dragging) {
    guikit::Quad ring{cap, guikit::Border{color.with_alpha(0.6f), 1, guikit::Radius::all(3)}, {}};
    r.fill_quad(ring, std::monostate{});
  }

  const std::string value = param->normalized_value_to_string(param->normalized_value(), true);
  // The text box is twice the slider's width, so a long caption may extend past both sides.
  const auto caption = [&](const std::string& content, guikit::Font font, Color c) {
    r.fill_text(slider_text(content, font, text_size, {2 * b.width, 16}),
                {t.cx, b.y + b.height - 8}, c, viewport);
  };
  // A plain cap shows the value above and the label below. A coloured cap has only the bottom row,
  // so the value replaces the label while hovered or dragged, or when there is no label.
  if (!cap_color) {
    r.fill_text(slider_text(value, guikit::Font::mono(), text_size, {2 * b.width, 15}),
                {t.cx, b.y + 5.5f}, look.primary, viewport);
    if (label) caption(*label, label_font, look.secondary);
  } else if (hot || !label) {
    caption(value, guikit::Font::mono(), look.primary);
  } else {
    caption(*label, label_font, look.secondary);
  }
}

}  // namespace faceplate
