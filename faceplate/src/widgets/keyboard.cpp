/*
 * Draws a piano keyboard and turns mouse and finger input into press and release messages for
 * notes. Input handling and drawing both build a KeyboardLayout from the current bounds and range,
 * so hit tests and painting agree on where the keys are. The pointer's press and hover live in the
 * tree's State and hold one note at a time, while held_ lights further keys without sending
 * anything. Painting runs from back to front, and later steps rely on covering earlier ones.
 */
#include "faceplate/widgets/keyboard.hpp"

#include "faceplate/theme.hpp"

#include <guikit/font.hpp>
#include <guikit/renderer.hpp>
#include <sigwork/presets/unicode_text.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace faceplate {

namespace {

using guikit::Color;
using guikit::Gradient;
using guikit::Quad;
using guikit::Radius;
using guikit::Rectangle;

// Half a turn in radians, the gradient angle that puts stop 0 at the top edge.
constexpr float k_top_to_bottom = 3.14159265f;
constexpr Color k_zone_text{0.08f, 0.09f, 0.10f, 1.0f};

constexpr Color k_key_side{0.62f, 0.65f, 0.69f, 1.0f};
constexpr Color k_key_face_top{0.74f, 0.76f, 0.79f, 1.0f};
constexpr Color k_key_face_bottom{0.86f, 0.875f, 0.89f, 1.0f};
constexpr Color k_dark_side{0.06f, 0.065f, 0.075f, 1.0f};
constexpr Color k_dark_body_bottom{0.10f, 0.11f, 0.12f, 1.0f};
constexpr Color k_dark_face_top{0.12f, 0.13f, 0.15f, 1.0f};
constexpr Color k_dark_face_bottom{0.20f, 0.215f, 0.235f, 1.0f};
constexpr Color k_light_label{0.47f, 0.50f, 0.54f, 1.0f};
constexpr Color k_dark_label{0.55f, 0.58f, 0.62f, 1.0f};

// The two looks: normal (light naturals) and reversed (the Continental's dark ones).
struct KeyColors {
  Color white_side, white_top, white_bottom, white_label;
  Color black_top, black_bottom, black_face_top, black_face_bottom, black_label;
};

// Both tables fill KeyColors by position, so adding or moving a field there means changing each of
// them.
constexpr KeyColors k_normal{k_key_side,      k_key_face_top,     k_key_face_bottom,
                             k_light_label,   k_dark_side,        k_dark_body_bottom,
                             k_dark_face_top, k_dark_face_bottom, k_dark_label};
// The body of a black key has the same colour at top and bottom here, so its gradient comes out
// flat.
constexpr KeyColors k_reversed{k_dark_side,    k_dark_face_top,   k_dark_face_bottom,
                               k_dark_label,   k_key_side,        k_key_side,
                               k_key_face_top, k_key_face_bottom, k_light_label};

// Labels are left out on keys narrower than this or keyboards lower than this.
constexpr float k_min_label_width = 15.0f;
constexpr float k_min_label_height = 44.0f;

// Alpha is left alone, so a darkened colour stays as opaque as it was.
Color scaled(Color c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}
Color washed(Color c, float w) {
  return {c.r + w, c.g + w, c.b + w, c.a};
}
Gradient vertical(Color top, Color bottom) {
  return Gradient(k_top_to_bottom, {{0.0f, top}, {1.0f, bottom}});
}
Quad quad(Rectangle r, Radius radius) {
  Quad q;
  q.bounds = r;
  q.border.radius = radius;
  return q;
}
Radius bottom_radii(float r) {
  return {0.0f, 0.0f, r, r};
}

std::string utf8(char32_t c) {
  std::string s;
  sigwork::append_utf8(s, c);
  return s;
}

// "C" and the octave of a C key (middle C, note 60, is C4); notes 0..127 give C-1..C9.
std::string c_label(std::uint8_t note) {
  // Three characters after the C are enough: note 0 gives 0 / 12 - 1 = -1 and "C-1", note 60 gives
  // "C4", and even 255 would give "C20". No terminator is written, so the string is built from the
  // two pointers.
  char text[4] = {'C'};
  char* end = std::to_chars(text + 1, text + sizeof text, note / 12 - 1).ptr;
  return std::string(text, end);
}

// Both alignments are Center, so the point passed in is the middle of the text and not its corner
// or baseline.
void draw_label(guikit::Renderer& renderer, std::string content, guikit::Point centre, Color color,
                const Rectangle& clip) {
  guikit::Text text;
  text.content = std::move(content);
  text.size = 9.0f;
  text.font = guikit::Font::mono();
  text.align_x = guikit::Alignment::Center;
  text.align_y = guikit::Alignment::Center;
  renderer.fill_text(text, centre, color, clip);
}

}  // namespace

// Puts the ends of each zone in order, which draw_zones relies on when it clamps them to the
// visible keys. The result refers to this same object, so a chain started on a temporary must be
// used up within the same expression.
Keyboard&& Keyboard::zones(std::vector<KeyZone> zones) && {
  for (KeyZone& z : zones) {
    if (z.low > z.high) std::swap(z.low, z.high);
  }
  zones_ = std::move(zones);
  return std::move(*this);
}

guikit::TreeTag Keyboard::tag() const {
  return guikit::TreeTag::of<State>();
}
guikit::TreeState Keyboard::state() const {
  return guikit::TreeState::make<State>();
}

guikit::Node Keyboard::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node(limits.resolve(size(), {0, 0}));
}

// The first entry wins if a note is listed twice. An empty result makes white keys fall back to
// the octave label on C.
std::optional<char32_t> Keyboard::letter_of(std::uint8_t note) const {
  for (const sigwork::KeyLabel& l : key_labels_) {
    if (l.note == note) return l.character;
  }
  return std::nullopt;
}

// The state is set even without a callback, so lighting and sliding work on a keyboard that sends
// no messages. A key already down must be released before this call, or its note is overwritten
// and gets no release message.
void Keyboard::press(State& s, std::uint8_t note, guikit::Shell& shell) const {
  s.pressed = true;
  s.pressed_note = note;
  if (on_press_) shell.publish_any(on_press_(note));
}

// The message names the note that was pressed, not the key the pointer is over by now.
// pressed_note keeps its old value afterwards and counts only while pressed is set.
void Keyboard::release(State& s, guikit::Shell& shell) const {
  s.pressed = false;
  if (on_release_) shell.publish_any(on_release_(s.pressed_note));
}

void Keyboard::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                      guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  State& s = tree.get<State>();
  const KeyboardLayout keys(layout.bounds(), range_);
  // An unavailable cursor counts as being over no key, so a move event in that state ends both the
  // press and the hover.
  const auto key_under = [&]() -> std::optional<std::uint8_t> {
    if (!cursor.is_available()) return std::nullopt;
    return keys.key_at(cursor.position().x, cursor.position().y);
  };
  switch (event.kind) {
    case guikit::EventKind::ButtonPressed:
    case guikit::EventKind::FingerPressed: {
      // A finger brings its position in the event, while the mouse position is read from the
      // cursor.
      const bool finger = event.kind == guikit::EventKind::FingerPressed;
      if (!finger && event.button != guikit::MouseButton::Left) return;
      const std::optional<std::uint8_t> k =
          finger ? keys.key_at(event.position.x, event.position.y) : key_under();
      // A press beside the keys is not captured, so other widgets can still take it.
      if (!k) return;
      // A second press (a finger beside the mouse) first lifts the key the first one holds.
      if (s.pressed) release(s, shell);
      press(s, *k, shell);
      shell.capture_event();
      return;
    }
    case guikit::EventKind::CursorMoved: {
      const std::optional<std::uint8_t> k = key_under();
      // Dragging across the keys plays them one after another, with the release sent before the
      // next press. Off the keys k is empty, which differs from any note, so the sounding key is
      // let go. Since pressed is then false, returning with the button still down presses nothing
      // until a new press event arrives.
      if (s.pressed && k != std::optional<std::uint8_t>(s.pressed_note)) {
        release(s, shell);
        if (k) press(s, *k, shell);
      }
      // A redraw is requested only when the hovered key changes, not on each move within one key.
      if (k && (!s.hovered || s.hovered_note != *k)) {
        s.hovered = true;
        s.hovered_note = *k;
        shell.request_redraw();
      } else if (!k && s.hovered) {
        s.hovered = false;
        shell.request_redraw();
      }
      return;
    }
    case guikit::EventKind::ButtonReleased:
    case guikit::EventKind::FingerLifted:
    case guikit::EventKind::FingerLost:
      // Letting go of another mouse button must not end a note held with the left one.
      if (event.kind == guikit::EventKind::ButtonReleased &&
          event.button != guikit::MouseButton::Left)
        return;
      // There is no position test, because the note has to end wherever the pointer is by now.
      if (!s.pressed) return;
      release(s, shell);
      shell.capture_event();
      return;
    default:
      return;
  }
}

guikit::Interaction Keyboard::mouse_interaction(const guikit::Tree&, guikit::Layout layout,
                                                guikit::Cursor cursor,
                                                const guikit::Rectangle&) const {
  if (!cursor.is_available()) return guikit::Interaction::None;
  const KeyboardLayout keys(layout.bounds(), range_);
  return keys.key_at(cursor.position().x, cursor.position().y) ? guikit::Interaction::Pointer
                                                               : guikit::Interaction::None;
}

void Keyboard::draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle&,
                    guikit::Layout layout, guikit::Cursor cursor, const guikit::Rectangle&) const {
  const State& s = tree.get<State>();
  const Rectangle b = layout.bounds();
  const KeyboardLayout keys(b, range_);
  const std::optional<std::uint8_t> hover =
      cursor.is_available() ? keys.key_at(cursor.position().x, cursor.position().y) : std::nullopt;
  // Both limits must be met: a white key 14 pixels wide goes without a label however tall the
  // keyboard is.
  const bool labels = keys.white_width() >= k_min_label_width && b.height >= k_min_label_height;

  renderer.fill_quad(quad(b, {0.0f, 0.0f, 3.0f, 3.0f}), theme::TROUGH);
  draw_white_keys(keys, s, renderer, hover, labels);
  // This shadow falls on the white keys alone, because the black keys are painted after it.
  renderer.fill_quad(quad({b.x, b.y, b.width, 7.0f}, {}),
                     vertical(Color{0, 0, 0, 0.45f}, guikit::k_transparent));
  // Black keys can show only letters, never octave names, so without key labels there is nothing
  // to write on them.
  draw_black_keys(keys, s, renderer, hover, labels && !key_labels_.empty());
  draw_zones(keys, renderer);
  draw_letter_bar(keys, renderer);
}

void Keyboard::draw_white_keys(const KeyboardLayout& keys, const State& s,
                               guikit::Renderer& renderer, std::optional<std::uint8_t> hover,
                               bool labels) const {
  const KeyColors& look = reversed_ ? k_reversed : k_normal;
  const Rectangle& b = keys.bounds();
  for (int n = keys.first(); n <= keys.last(); ++n) {
    const auto note = static_cast<std::uint8_t>(n);
    if (KeyboardLayout::is_black(note)) continue;
    const Rectangle r = keys.key_rect(note);
    // A key lights up for either reason, so releasing the pointer leaves it lit while held_ still
    // has the note.
    const bool lit = held_[note] || (s.pressed && s.pressed_note == note);
    if (lit) {
      // Half a pixel is left free on either side, so a one-pixel line of the trough shows between
      // neighbouring keys. A lit key is a single quad without the lip below, which makes it look
      // pushed down.
      renderer.fill_quad(quad({r.x + 0.5f, b.y, r.width - 1.0f, b.height - 1.0f}, bottom_radii(3)),
                         vertical(scaled(accent_, 0.78f), accent_));
    } else {
      // An empty hover compares unequal to every note, so no key is washed when the pointer is
      // elsewhere.
      const float wash = hover == note ? 0.05f : 0.0f;
      renderer.fill_quad(quad({r.x + 0.5f, b.y, r.width - 1.0f, b.height}, bottom_radii(3)),
                         look.white_side);
      // The face ends 4 pixels above the side quad beneath it, and the strip left over forms the
      // key's front lip.
      renderer.fill_quad(quad({r.x + 0.5f, b.y, r.width - 1.0f, b.height - 4.0f}, bottom_radii(1)),
                         vertical(washed(look.white_top, wash), washed(look.white_bottom, wash)));
    }
    if (!labels) continue;
    const Color base = lit ? scaled(accent_, 0.4f) : look.white_label;
    const guikit::Point at{r.x + r.width / 2.0f, b.y + b.height - 11.2f};
    // A letter takes the place of the octave name, so a C that has a letter does not show "C4" as
    // well.
    if (const std::optional<char32_t> letter = letter_of(note)) {
      draw_label(renderer, utf8(*letter), at, scaled(base, 0.7f), b);
    } else if (note % 12 == 0) {
      draw_label(renderer, c_label(note), at, base, b);
    }
  }
}

void Keyboard::draw_black_keys(const KeyboardLayout& keys, const State& s,
                               guikit::Renderer& renderer, std::optional<std::uint8_t> hover,
                               bool labels) const {
  const KeyColors& look = reversed_ ? k_reversed : k_normal;
  const Rectangle& b = keys.bounds();
  for (int n = keys.first(); n <= keys.last(); ++n) {
    const auto note = static_cast<std::uint8_t>(n);
    if (!KeyboardLayout::is_black(note)) continue;
    const Rectangle r = keys.key_rect(note);
    const bool lit = held_[note] || (s.pressed && s.pressed_note == note);
    // One pixel of trough on the left, right and bottom sets the black key off from the white keys
    // it covers.
    renderer.fill_quad(quad({r.x - 1.0f, b.y, r.width + 2.0f, r.height + 1.0f}, bottom_radii(3)),
                       theme::TROUGH);
    renderer.fill_quad(quad(r, bottom_radii(2.5f)),
                       lit ? vertical(scaled(accent_, 0.35f), scaled(accent_, 0.5f))
                           : vertical(look.black_top, look.black_bottom));
    // A key 20 pixels wide gets an inset of 2.4, while one of 10 would get 1.2 and is raised to
    // 1.5. Below a width of 3 the two insets exceed the key, and the face width is held at 0.
    const float inset = std::max(0.12f * r.width, 1.5f);
    // A lit face reaches to 2.5 pixels above the lower edge instead of 6, so the key seems to tip
    // down.
    const Rectangle face{r.x + inset, b.y, std::max(r.width - 2.0f * inset, 0.0f),
                         std::max(r.height - (lit ? 2.5f : 6.0f), 0.0f)};
    const float wash = hover == note && !lit ? 0.06f : 0.0f;
    renderer.fill_quad(
        quad(face, bottom_radii(2)),
        lit ? vertical(scaled(accent_, 0.75f), accent_)
            : vertical(washed(look.black_face_top, wash), washed(look.black_face_bottom, wash)));
    if (!labels) continue;
    if (const std::optional<char32_t> letter = letter_of(note)) {
      draw_label(renderer, utf8(*letter), {face.x + face.width / 2.0f, face.bottom() - 7.2f},
                 lit ? scaled(accent_, 0.35f) : look.black_label, b);
    }
  }
}

void Keyboard::draw_zones(const KeyboardLayout& keys, guikit::Renderer& renderer) const {
  const Rectangle& b = keys.bounds();
  for (const KeyZone& zone : zones_) {
    // The ends are cut to the visible keys, which leaves low above high for a zone wholly outside
    // them.
    int low = std::max<int>(zone.low, keys.first());
    int high = std::min<int>(zone.high, keys.last());
    // Zones are drawn over whole white keys, so a black end moves inward by one. One step is
    // enough, as no two black keys are adjacent: 61 to 66 becomes 62 to 65. A zone of a single
    // black key ends up with low above high and is dropped.
    if (low <= high && KeyboardLayout::is_black(static_cast<std::uint8_t>(low))) ++low;
    if (low <= high && KeyboardLayout::is_black(static_cast<std::uint8_t>(high))) --high;
    if (low > high) continue;
    const float left = keys.key_rect(static_cast<std::uint8_t>(low)).x;
    const float right = keys.key_rect(static_cast<std::uint8_t>(high)).right();
    if (right <= left) continue;
    renderer.fill_quad(quad({left, b.y, right - left, b.height}, {}), zone.color.with_alpha(0.28f));
    // The solid line is centred on the zone's right edge, so it overlaps the next key by one pixel
    // and parts zones that adjoin.
    renderer.fill_quad(quad({right - 1.0f, b.y, 2.0f, b.height}, {}), zone.color);
    // The text width is estimated at 6 pixels per element of the label, plus 2 for the edge line.
    // A label of four letters therefore needs a zone wider than 26 pixels and is left out
    // otherwise.
    if (right - left - 2.0f > 6.0f * static_cast<float>(zone.label.size()))
      draw_label(renderer, zone.label, {(left + right) / 2.0f, b.y + b.height - 12.0f}, k_zone_text,
                 b);
  }
}

// Marks the span from the lowest to the highest visible key with a letter, including keys between
// them that have none. Labels outside the range are skipped, since key_rect would place them
// beyond the bounds.
void Keyboard::draw_letter_bar(const KeyboardLayout& keys, guikit::Renderer& renderer) const {
  std::optional<std::uint8_t> lowest, highest;
  for (const sigwork::KeyLabel& l : key_labels_) {
    if (l.note < keys.first() || l.note > keys.last()) continue;
    if (!lowest || l.note < *lowest) lowest = l.note;
    if (!highest || l.note > *highest) highest = l.note;
  }
  // lowest and highest are set by the same first label, so this one test covers both.
  if (!lowest) return;
  const float left = keys.key_rect(*lowest).x + 0.5f;
  const float right = keys.key_rect(*highest).right() - 0.5f;
  renderer.fill_quad(quad({left, keys.bounds().y, right - left, 2.0f}, {}),
                     accent_.with_alpha(0.8f));
}

}  // namespace faceplate
