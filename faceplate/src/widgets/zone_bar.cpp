/*
 * Draws a strip of zones lined up with keyboard keys, and edits integer parameters through
 * draggable markers and steppers inside the zones. Geometry is worked out afresh from the bounds
 * and current parameter values: key_boundary_x feeds zone_rect and marker_positions, these feed
 * the label layout, and that places the stepper. Drawing, hit testing and the mouse cursor share
 * these functions, so they agree on where things are. ZoneBarState keeps the hovered item and
 * dragged marker between events as indices. A marker drag begins on press and ends on release,
 * while a stepper click or wheel turn is a complete edit.
 */
#include "faceplate/widgets/zone_bar.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/pointer_input.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/keyboard_layout.hpp"

#include <guikit/font.hpp>
#include <sigwork/presets/unicode_text.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace faceplate {

namespace {

// Indexed by semitones above C, so the order matters to note_name.
constexpr std::array<const char*, 12> k_note_names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};

constexpr guikit::Color k_rail{0.29f, 0.157f, 0.149f, 1.0f};
constexpr guikit::Color k_label_color{0.812f, 0.784f, 0.741f, 1.0f};
constexpr guikit::Color k_dim{0.592f, 0.565f, 0.529f, 1.0f};
constexpr guikit::Color k_value_color{0.914f, 0.898f, 0.871f, 1.0f};
constexpr guikit::Color k_post_lit_top{0.91f, 0.867f, 0.773f, 1.0f};
constexpr guikit::Color k_post_lit_bottom{0.608f, 0.553f, 0.447f, 1.0f};
constexpr guikit::Color k_post_top{0.749f, 0.69f, 0.573f, 1.0f};
constexpr guikit::Color k_post_bottom{0.478f, 0.431f, 0.345f, 1.0f};
constexpr float k_rail_height = 3.0f;
constexpr float k_marker_reach = 6.0f;  // pointer distance that grabs a marker

constexpr guikit::Font k_label_font = guikit::Font::geist(guikit::Weight::Semibold);
constexpr float k_label_size = 10.5f;
constexpr guikit::Font k_range_font = guikit::Font::mono();
constexpr float k_text_size = 11.0f;

float text_width(const std::string& text, guikit::Font font, float size) {
  if (text.empty()) return 0.0f;
  return guikit::measure_text(text, font, size, guikit::LineHeight::relative_to_size(1.3f)).width;
}

std::string value_text(const plugkit::IntParam& param) {
  return param.normalized_value_to_string(param.normalized_value(), true);
}

bool has_caption(const Zone& zone) {
  return zone.binding && !zone.binding->caption.empty();
}

// The desaturated zone colour moved towards the rail it sits on.
guikit::Color band_color(guikit::Color c) {
  // Each channel moves 40% of the way to the mean of the three, which keeps the mean: 0.9, 0.3,
  // 0.3 has mean 0.5 and becomes 0.74, 0.38, 0.38.
  const float mean = (c.r + c.g + c.b) / 3.0f;
  const guikit::Color grey{c.r + (mean - c.r) * 0.4f, c.g + (mean - c.g) * 0.4f,
                           c.b + (mean - c.b) * 0.4f, c.a};
  return mix_color(grey, k_rail, 0.45f);
}

void draw_text(guikit::Renderer& r, std::string_view text, guikit::Font font, float size, float x,
               float y, guikit::Color color, const guikit::Rectangle& clip) {
  draw_text_label(r, text, font, size, x, y, guikit::Alignment::Start, color, clip);
}

// The marker or stepper under the pointer (none without one), with a redraw when it changed.
void follow_zone_hover(const ZoneBar& bar, ZoneBarState& s, const guikit::Rectangle& bounds,
                       std::optional<guikit::Point> pointer, guikit::Shell& shell) {
  const auto [hit, index] = pointer ? bar.hit_test(bounds, pointer->x, pointer->y)
                                    : std::pair{ZoneHit::None, std::size_t{0}};
  // With no hit, the state's index keeps its old value; it means something only together with a
  // kind other than None.
  if (hit != ZoneHit::None && (hit != s.hover_kind || index != s.hover_index)) {
    s.hover_kind = hit;
    s.hover_index = index;
    shell.request_redraw();
  } else if (hit == ZoneHit::None && s.hover_kind != ZoneHit::None) {
    s.hover_kind = ZoneHit::None;
    shell.request_redraw();
  }
}

}  // namespace

std::string note_name(int key) {
  // Rounds down for negative keys too, where plain division would round towards zero and make
  // pitch negative. Key 60 gives octave 5 and pitch 0, so "C4"; key -1 gives octave -1 and pitch
  // 11, so "B-2".
  const int octave = key >= 0 ? key / 12 : -((-key + 11) / 12);
  const int pitch = key - 12 * octave;
  return std::string(k_note_names[static_cast<std::size_t>(pitch)]) + std::to_string(octave - 1);
}

std::string zone_range_text(const Zone& zone) {
  return note_name(zone.low) + "\u2013" + note_name(zone.high);
}

// Moves a zone's parameter by delta as one complete edit, and does nothing for a zone without one.
// The step starts from the unmodulated value, so modulation is not written into the setting.
void step_zone_param(const std::vector<Zone>& zones, MessageList& messages, std::size_t index,
                     int delta, bool wrap) {
  if (index >= zones.size() || !zones[index].binding || !zones[index].binding->param) return;
  plugkit::IntParam& param = *zones[index].binding->param;
  const int lo = param.preview_plain(0.0);
  const int hi = param.preview_plain(1.0);
  const int current = param.unmodulated_value();
  const int v = current + delta;
  // Wrapping goes to the opposite end however far v overshoots: in a range of 0 to 4, 4 + 1 gives
  // 0 and 0 - 1 gives 4. Without wrapping the value stops at the end.
  const int next = wrap ? (v > hi ? lo : v < lo ? hi : v) : std::clamp(v, lo, hi);
  messages.emplace_back(ParamMessage::begin(param));
  const double normalized = param.preview_normalized(next);
  // Compares the value after its trip through the normalized form, so a step that lands on the
  // current value sends begin and end but no set.
  if (param.preview_plain(normalized) != current) {
    messages.emplace_back(ParamMessage::set(param, static_cast<float>(normalized)));
  }
  messages.emplace_back(ParamMessage::end(param));
}

// The two keys may come in either order; low <= high holds afterwards, as it does for ZoneBar
// below.
Zone::Zone(std::uint8_t a, std::uint8_t b, std::string_view label_text)
    : low(std::min(a, b)), high(std::max(a, b)), label(label_text) {}

ZoneBar::ZoneBar(std::uint8_t a, std::uint8_t b) : low(std::min(a, b)), high(std::max(a, b)) {}

// Returns the same object, so calls can be chained on a temporary bar.
ZoneBar&& ZoneBar::zone(Zone z) && {
  zones.push_back(std::move(z));
  return std::move(*this);
}

guikit::Element<ParamMessage> ZoneBar::into_element() && {
  return guikit::Element<ParamMessage>(std::move(*this));
}

// Gives the x where key k - 1 ends and key k begins. Two white keys meet at a plain edge. A black
// key overlaps its white neighbour, so the boundary is put midway through the overlap: a white key
// ending at 20 and a black key starting at 14 meet at 17.
float ZoneBar::key_boundary_x(const guikit::Rectangle& bounds, int k) const {
  const KeyboardLayout keys(bounds, NoteRange{low, high});
  // Keys above 255 do not occur: callers pass at most a zone's high key + 1 <= 255.
  const auto key = [](int n) { return static_cast<std::uint8_t>(std::clamp(n, 0, 255)); };
  const auto left_edge = [&](int n) {
    // Counted from the bar's lowest key, which therefore starts at bounds.x when it is white.
    const int whites = KeyboardLayout::white_position(key(n)) - KeyboardLayout::white_position(low);
    const float edge = bounds.x + static_cast<float>(whites) * keys.white_width();
    // A black key is centred on the edge, so it starts half its width earlier.
    return KeyboardLayout::is_black(key(n)) ? edge - keys.black_width() / 2.0f : edge;
  };
  const auto key_width = [&](int n) {
    return KeyboardLayout::is_black(key(n)) ? keys.black_width() : keys.white_width();
  };
  const float own = left_edge(k);
  // The lowest key has no neighbour on the bar to share an overlap with.
  if (k <= low) return own;
  const bool black_pair = KeyboardLayout::is_black(key(k)) || KeyboardLayout::is_black(key(k - 1));
  if (!black_pair) return own;
  return (left_edge(k - 1) + key_width(k - 1) + own) / 2.0f;
}

// An edge inside the bar is pulled in by 2, which leaves a gap of 4 between adjoining zones; an
// edge at or beyond the bar's end is flush with it. The width is held at zero or more when the
// edges would cross.
guikit::Rectangle ZoneBar::zone_rect(const guikit::Rectangle& bounds, const Zone& z) const {
  const float left = z.low > low ? key_boundary_x(bounds, z.low) + 2.0f : bounds.x;
  const float right = z.high < high ? key_boundary_x(bounds, z.high + 1) - 2.0f : bounds.right();
  return {left, bounds.y, std::max(right, left) - left, bounds.height};
}

// Returns one entry for each marker, in the same order, so an index into the result is also an
// index into markers; hit_test, draw and update rely on this. The flag tells whether the marker
// stands at its own key or is merely parked.
std::vector<std::pair<float, bool>> ZoneBar::marker_positions(
    const guikit::Rectangle& bounds) const {
  std::vector<std::pair<float, bool>> out;
  std::optional<std::pair<int, float>> previous;  // value and x
  for (const ZoneMarker& m : markers) {
    const int v = m.param ? m.param->unmodulated_value() : 0;
    const bool above = !previous || v > previous->first;
    // A marker must be above the one it is compared with. One that is not Required also counts as
    // unplaced while it holds its off value.
    const bool placed = m.kind == ZoneMarker::Kind::Required ? above : (v != m.off_value && above);
    if (placed) {
      // A value outside the shown keys is drawn at the nearest end of the bar, while the
      // comparison above uses the real value.
      const float x = key_boundary_x(bounds, std::clamp<int>(v, low, high));
      out.emplace_back(x, true);
      previous = std::pair{v, x};
    } else {
      // Parked 12 to the right of the reference marker, or of the bar's left edge when there is
      // none, so that it can still be grabbed. For instance, a Required marker at 40 after one
      // placed at 40 is parked 12 beyond it.
      const float x = (previous ? previous->second : bounds.x) + 12.0f;
      out.emplace_back(x, false);
      // A first marker that is off still becomes the reference for those after it.
      if (!previous) previous = std::pair{v, x};
    }
  }
  return out;
}

// Lays the texts out from left to right, each starting where the measured width of the one before
// ends, plus a gap. The index must be a valid zone. Measuring must use the same fonts, sizes and
// upper case as draw, or the texts would overlap.
ZoneLabelLayout ZoneBar::zone_label_layout(const guikit::Rectangle& bounds,
                                           std::size_t index) const {
  const Zone& z = zones[index];
  const guikit::Rectangle rect = zone_rect(bounds, z);
  float x0 = rect.x + 8.0f;
  for (const auto& [x, placed] : marker_positions(bounds)) {
    // A parked marker near the start pushes the label clear of it: with rect.x at 100 the label
    // starts at 108, and a marker at 112 moves it to 122.
    if (!placed && x > rect.x && x < x0 + 12.0f) x0 = std::max(x0, x + 10.0f);
  }
  ZoneLabelLayout l;
  l.label_x = x0;
  l.range_x = x0 + text_width(sigwork::to_upper_case(z.label), k_label_font, k_label_size) + 8.0f;
  l.hint_x = l.range_x + text_width(zone_range_text(z), k_range_font, k_text_size) + 8.0f;
  // Without a hint the caption takes the hint's place, and without a caption the stepper takes the
  // caption's.
  l.caption_x =
      z.hint ? l.hint_x + text_width(*z.hint, guikit::Font::geist(), k_text_size) + 8.0f : l.hint_x;
  l.end =
      has_caption(z)
          ? l.caption_x + text_width(z.binding->caption, guikit::Font::geist(), k_text_size) + 4.0f
          : l.caption_x;
  return l;
}

// Places the stepper straight after the texts. Nothing is returned when the zone has no parameter
// or when less than 8 would remain to the zone's right edge; the stepper is then neither drawn nor
// hit.
std::optional<guikit::Rectangle> ZoneBar::stepper_rect(const guikit::Rectangle& bounds,
                                                       std::size_t index) const {
  const Zone& z = zones[index];
  if (!z.binding || !z.binding->param) return std::nullopt;
  const guikit::Rectangle rect = zone_rect(bounds, z);
  const float end = zone_label_layout(bounds, index).end;
  // The box follows the width of the value text, so it can change size as the value changes; the
  // extra 26 leaves room for the arrows.
  const float width = estimate_text_width(value_text(*z.binding->param), k_text_size) + 26.0f;
  if (end + width > rect.right() - 8.0f) return std::nullopt;
  const float centre_y = bounds.y + (bounds.height - k_rail_height) / 2.0f;
  return guikit::Rectangle{end, centre_y - 8.0f, width, 16.0f};
}

// Markers are tested first, so one standing over a stepper wins. Where two markers are both in
// reach, the earlier in the list is taken, even if the later is closer.
std::pair<ZoneHit, std::size_t> ZoneBar::hit_test(const guikit::Rectangle& bounds, float x,
                                                  float y) const {
  if (y < bounds.y || y > bounds.bottom()) return {ZoneHit::None, 0};
  const auto positions = marker_positions(bounds);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (std::abs(x - positions[i].first) <= k_marker_reach) return {ZoneHit::Marker, i};
  }
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const auto r = stepper_rect(bounds, i);
    if (r && x >= r->x && x < r->right() && y >= r->y && y < r->bottom()) {
      return {ZoneHit::Stepper, i};
    }
  }
  return {ZoneHit::None, 0};
}

guikit::Sizing ZoneBar::size() const {
  return {guikit::Length::fill(), guikit::Length::fixed(height)};
}

guikit::Node ZoneBar::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node(limits.resolve(size(), {0, height}));
}

guikit::TreeTag ZoneBar::tag() const {
  return guikit::TreeTag::of<ZoneBarState>();
}

guikit::TreeState ZoneBar::state() const {
  return guikit::TreeState::make<ZoneBarState>();
}

void ZoneBar::draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle&,
                   guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const ZoneBarState& s = tree.get<ZoneBarState>();
  const guikit::Rectangle b = layout.bounds();
  guikit::Quad strip;
  strip.bounds = b;
  strip.border.radius = {3.0f, 3.0f, 0.0f, 0.0f};
  renderer.fill_quad(strip, vertical_gradient({{0.0f, {0.227f, 0.141f, 0.086f, 1.0f}},
                                               {0.6f, {0.165f, 0.098f, 0.059f, 1.0f}},
                                               {1.0f, {0.110f, 0.063f, 0.039f, 1.0f}}}));
  fill_rect(renderer, {b.x + 3.0f, b.y, b.width - 6.0f, 1.0f}, guikit::k_white.with_alpha(0.08f));
  const float rail_y = b.y + b.height - k_rail_height;
  fill_rect(renderer, {b.x, rail_y, b.width, k_rail_height}, k_rail);

  const float centre_y = b.y + (b.height - k_rail_height) / 2.0f;
  // Unlike zone_rect, this leaves no gaps, so the bands of adjoining zones touch on the rail.
  const auto band_edge = [&](int k) {
    if (k <= low) return b.x;
    if (k > high) return b.right();
    return key_boundary_x(b, k);
  };
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const Zone& z = zones[i];
    if (z.color) {
      const float c = band_edge(z.low);
      const float d = band_edge(std::min(z.high + 1, 255));
      fill_rect(renderer, {c, rail_y, std::max(d - c, 0.0f), k_rail_height}, band_color(*z.color));
    }
    const guikit::Rectangle rect = zone_rect(b, z);
    const ZoneLabelLayout l = zone_label_layout(b, i);
    // Clips the texts to the zone, so a long label is cut off and does not run into its neighbour.
    renderer.with_layer(rect, [&] {
      const std::string label = sigwork::to_upper_case(z.label);
      draw_text(renderer, label, k_label_font, k_label_size, l.label_x, centre_y + 1.0f,
                guikit::k_black.with_alpha(0.5f), rect);
      draw_text(renderer, label, k_label_font, k_label_size, l.label_x, centre_y, k_label_color,
                rect);
      draw_text(renderer, zone_range_text(z), k_range_font, k_text_size, l.range_x, centre_y, k_dim,
                rect);
      if (z.hint) {
        draw_text(renderer, *z.hint, guikit::Font::geist(), k_text_size, l.hint_x, centre_y,
                  z.hint_highlight ? theme::ACCENT : k_dim, rect);
      }
    });
    const auto r = stepper_rect(b, i);
    // The caption belongs to the stepper, so it is left out as well when there is no stepper.
    if (!r) continue;
    const bool hovered = s.hover_kind == ZoneHit::Stepper && s.hover_index == i;
    if (has_caption(z)) {
      draw_text(renderer, z.binding->caption, guikit::Font::geist(), k_text_size, l.caption_x,
                centre_y, k_dim, b);
    }
    fill_rounded(renderer, *r, 2.0f, guikit::k_black.with_alpha(hovered ? 0.5f : 0.35f));
    fill_rect(renderer, {r->x + 2.0f, r->y, r->width - 4.0f, 1.0f},
              guikit::k_black.with_alpha(0.6f));
    const plugkit::IntParam& param = *z.binding->param;
    // A value at the bottom of its range is shown dimmed.
    const bool at_min = param.unmodulated_value() == param.preview_plain(0.0);
    draw_text_label(renderer, value_text(param), k_range_font, k_text_size, r->x + r->width / 2,
                    centre_y, guikit::Alignment::Center, at_min ? k_dim : k_value_color, b);
    if (hovered) {
      draw_text(renderer, "\u2039", guikit::Font::geist(), k_text_size, r->x + 5.0f, centre_y,
                k_dim, b);
      draw_text(renderer, "\u203A", guikit::Font::geist(), k_text_size, r->right() - 9.0f, centre_y,
                k_dim, b);
    }
  }

  // Markers come after the zones, so their posts lie on top of the bands and texts.
  const auto positions = marker_positions(b);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto [x, placed] = positions[i];
    // The dragged marker stays lit even when the pointer is no longer over it. A parked marker is
    // faint unless lit.
    const bool lit =
        (s.dragging && s.dragged == i) || (s.hover_kind == ZoneHit::Marker && s.hover_index == i);
    const float post_h = b.height - k_rail_height;
    guikit::Quad shadow;
    shadow.bounds = {x - 2.0f, b.y, 4.0f, post_h};
    shadow.border.radius = guikit::Radius::all(1.0f);
    renderer.fill_quad(shadow, guikit::k_black.with_alpha(lit || placed ? 0.5f : 0.2f));
    const float a = lit || placed ? 1.0f : 0.4f;
    const guikit::Color top = lit ? k_post_lit_top : k_post_top;
    const guikit::Color bottom = lit ? k_post_lit_bottom : k_post_bottom;
    guikit::Quad post;
    post.bounds = {x - 1.0f, b.y, 2.0f, post_h};
    renderer.fill_quad(
        post, vertical_gradient({{0.0f, top.with_alpha(a)}, {1.0f, bottom.with_alpha(a)}}));
  }
}

// Each kind of event is handled in its own block, and capture_event is called just where the bar
// acts on a press, drag, release or wheel turn; plain hovering is left uncaptured.
void ZoneBar::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                     guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  ZoneBarState& s = tree.get<ZoneBarState>();
  const guikit::Rectangle b = layout.bounds();
  const std::optional<guikit::Point> p = event_pointer(event, cursor);
  using guikit::EventKind;

  if (is_press(event)) {
    if (!p) return;
    const auto [hit, index] = hit_test(b, p->x, p->y);
    if (hit == ZoneHit::Stepper) {
      const auto r = stepper_rect(b, index);
      // The left half steps down and the right half up, wrapping at the ends so that clicks alone
      // can cycle through the range.
      step_zone_param(zones, shell.messages(), index, p->x < r->x + r->width / 2 ? -1 : 1, true);
      shell.capture_event();
    } else if (hit == ZoneHit::Marker && markers[index].param) {
      // Opens the edit that the release branch ends; the moves in between send sets only.
      shell.publish(ParamMessage::begin(*markers[index].param));
      s.gesture.open(*markers[index].param);
      s.dragging = true;
      s.dragged = index;
      shell.request_redraw();
      shell.capture_event();
    }
    return;
  }
  if (event.kind == EventKind::CursorMoved || event.kind == EventKind::FingerMoved) {
    if (!p) return;
    if (s.dragging) {
      // The index was stored at the press, so it is checked against the current markers before
      // use.
      if (s.dragged >= markers.size() || !markers[s.dragged].param) return;
      int k = low;
      float best = std::numeric_limits<float>::infinity();
      // Looks for the key boundary nearest the pointer. It starts at low + 1, since the boundary
      // at low is the bar's own left edge, and the strict comparison gives a tie to the lower key.
      for (int n = low + 1; n <= high; ++n) {
        const float d = std::abs(key_boundary_x(b, n) - p->x);
        if (d < best) {
          best = d;
          k = n;
        }
      }
      const ZoneMarker& m = markers[s.dragged];
      if (s.dragged > 0 && markers[s.dragged - 1].param) {
        const int previous = markers[s.dragged - 1].param->unmodulated_value();
        // Keeps a marker above the one before it. With the previous at 48 and the pointer at 45, a
        // Required marker goes to 49, while the other kind switches to its off value.
        if (previous >= k) k = m.kind == ZoneMarker::Kind::Required ? previous + 1 : m.off_value;
      }
      set_int_param_if_changed(shell.messages(), *m.param,
                               static_cast<float>(m.param->preview_normalized(k)));
      shell.capture_event();
      return;
    }
    follow_zone_hover(*this, s, b, p, shell);
    return;
  }
  // No move follows the pointer out of the window; while a button is held the cursor stays
  // where it was, and so does the hover.
  if (event.kind == EventKind::CursorLeft) {
    if (!s.dragging) follow_zone_hover(*this, s, b, p, shell);
    return;
  }
  if (is_release(event)) {
    if (!s.dragging) return;
    // Cleared before the marker is looked up, so the drag ends even if the marker is no longer
    // there.
    s.dragging = false;
    if (s.dragged < markers.size() && markers[s.dragged].param) {
      shell.publish(ParamMessage::end(*markers[s.dragged].param));
      s.gesture.close();
      shell.request_redraw();
      shell.capture_event();
    }
    return;
  }
  if (event.kind == EventKind::WheelScrolled) {
    // A zero vertical scroll must stop here, as the sign test below would take it for a step down.
    if (!p || event.scroll.y == 0.0f) return;
    const auto [hit, index] = hit_test(b, p->x, p->y);
    if (hit != ZoneHit::Stepper) return;
    // One step per event whatever the scroll amount, stopping at the ends of the range, unlike a
    // click.
    step_zone_param(zones, shell.messages(), index, event.scroll.y > 0 ? 1 : -1, false);
    shell.capture_event();
  }
}

guikit::Interaction ZoneBar::mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                               guikit::Cursor cursor,
                                               const guikit::Rectangle&) const {
  if (tree.get<ZoneBarState>().dragging) return guikit::Interaction::ResizingHorizontally;
  // The position is read only once the cursor is known to be available.
  if (!cursor.is_available()) return guikit::Interaction::None;
  const guikit::Point p = cursor.position();
  const auto [hit, index] = hit_test(layout.bounds(), p.x, p.y);
  (void)index;
  if (hit == ZoneHit::Marker) return guikit::Interaction::ResizingHorizontally;
  if (hit == ZoneHit::Stepper) return guikit::Interaction::Pointer;
  return guikit::Interaction::None;
}

}  // namespace faceplate
