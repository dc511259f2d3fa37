/*
 * Draws a horizontal slider with a round handle and an optional line of label and value above it,
 * and leaves input to update_slider. track_length and value_at map a pointer position to a
 * normalised value for update, and draw applies the reverse to place the handle, so the end
 * margins of 6 must agree in all of them. SliderState in the tree carries hover and drag from
 * update to draw, and without a param both return at once.
 */
#include "faceplate/widgets/value_bar.hpp"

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

constexpr float k_labelled_height = 31.0f;
constexpr float k_bare_height = 12.0f;

// Track length: the bar less the handle's half width at each end, never below 1.
float track_length(const Rectangle& b) {
  return std::max(b.width - 12, 1.0f);
}

float value_at(const Rectangle& b, guikit::Point p) {
  // With a width of 212 the track is 200 long, so a pointer 106 from the left edge gives 0.5;
  // positions in the end margins or outside clamp to 0 or 1.
  return std::clamp((p.x - (b.x + 6)) / track_length(b), 0.0f, 1.0f);
}

}  // namespace

guikit::Node ValueBar::layout(guikit::Tree&, const guikit::Limits& limits) {
  if (height.kind() == guikit::Length::Kind::Fixed)
    return guikit::Node(limits.resolve(size(), {width.pixels(), height.pixels()}));
  // The labelled 31 holds a text line of 15, a gap of 4 and the handle's 12; less is taken when
  // the limits are lower.
  const float h = std::min(label ? k_labelled_height : k_bare_height, limits.max().height);
  const guikit::Size resolved =
      limits.resolve({width, guikit::Length::fixed(h)}, {width.pixels(), h});
  return guikit::Node(resolved);
}

guikit::TreeTag ValueBar::tag() const {
  // Names the widget and not its SliderState, so another widget that keeps the same state type
  // gets a different tag.
  return guikit::TreeTag::of<ValueBar>();
}

guikit::TreeState ValueBar::state() const {
  return guikit::TreeState::make<SliderState>();
}

void ValueBar::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                      guikit::Cursor cursor, guikit::Shell& shell, const Rectangle&) {
  if (!param) return;
  const Rectangle b = layout.bounds();
  // The lambda refers to the local b, which outlives it: the track is used during this call alone.
  const SliderTrack track{b, track_length(b), 0.0f,
                          [&](guikit::Point p) { return value_at(b, p); }};
  update_slider(tree.get<SliderState>(), *param, disabled, track, event, cursor, shell);
}

guikit::Interaction ValueBar::mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                                guikit::Cursor cursor, const Rectangle&) const {
  return slider_interaction(tree.get<SliderState>(), disabled || !param, layout.bounds(), cursor);
}

void ValueBar::draw(const guikit::Tree& tree, guikit::Renderer& r, const guikit::DrawStyle&,
                    guikit::Layout layout, guikit::Cursor, const Rectangle& viewport) const {
  if (!param) return;
  const SliderState& s = tree.get<SliderState>();
  const Rectangle b = layout.bounds();
  const float v = std::clamp(static_cast<float>(param->normalized_value()), 0.0f, 1.0f);
  const bool dragging = s.dragging && !disabled;
  const bool hovered = s.hovered && !disabled;
  const bool hot = hovered || dragging;
  const SliderLook look = slider_look(color, dragging, false, disabled);
  const float a = look.alpha;

  const float length = track_length(b);
  const float hx = b.x + 6 + v * length, hy = b.y + b.height - 6;
  draw_trough(r, {b.x + 3, hy - 3, length + 6, 6}, 3, a);
  // A bipolar fill starts at the middle and runs either way, hence the min and max. With length
  // 200 and v = 0.25 it spans offsets 56 to 106 from the left edge, plus 2 at each end for the
  // rounding.
  const float anchor = bipolar ? b.x + 6 + length / 2 : b.x + 6;
  const float lo = std::min(anchor, hx), hi = std::max(anchor, hx);
  const Color fill = hovered && !dragging ? mix_color(look.fill, guikit::k_white, 0.2f) : look.fill;
  fill_rounded(r, {lo - 2, hy - 2, hi - lo + 4, 4}, 2, fill);

  const Rectangle handle{hx - 6, hy - 6, 12, 12};
  const float lift = hot ? k_hover_lift : 0.0f;
  draw_raised_face(r, handle, 6, mix_color(k_handle_top, guikit::k_white, lift),
                   mix_color(k_handle_bottom, guikit::k_white, lift), a);
  if (hot) {
    const guikit::Border ring{color.with_alpha(dragging ? 0.6f : 0.35f), 1, guikit::Radius::all(6)};
    r.fill_quad({handle, ring, {}}, std::monostate{});
  }
  if (label) {
    const guikit::Size box{b.width, 15};
    r.fill_text(slider_text(*label, label_font, text_size, box, guikit::Alignment::Start),
                {b.x, b.y + 7.5f}, look.secondary, viewport);
    r.fill_text(slider_text(param->normalized_value_to_string(param->normalized_value(), true),
                            guikit::Font::mono(), text_size, box, guikit::Alignment::End),
                {b.x + b.width, b.y + 7.5f}, look.primary, viewport);
  }
}

}  // namespace faceplate
