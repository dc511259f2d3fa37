/*
 * A single-line text field with caret, selection and clipboard. It never changes its own value: an
 * edit builds the new text and publishes it through on_input_, and the field goes on showing
 * value_. Without on_input_ the field is disabled. Caret and anchor are byte offsets in the tree's
 * State, the selection is what lies between them, and equal offsets mean no selection. Because the
 * value can change between passes, update and draw first bring these offsets back to valid UTF-8
 * boundaries.
 */
#include "guikit/text_input.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "guikit/container.hpp"

namespace guikit {

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx; in the two bytes C3 A9 only
// A9 matches.
bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Steps over one code point, not one byte: from 0 in C3 A9 it returns 2. At or past the end it
// returns the size, so callers that loop need a stop of their own.
std::size_t next_boundary(const std::string& s, std::size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && is_continuation(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

std::size_t prev_boundary(const std::string& s, std::size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && is_continuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

// An offset past the end becomes the size, and one inside a character moves back to its first
// byte, so cutting the string there leaves no broken character.
std::size_t clamp_boundary(const std::string& s, std::size_t i) {
  i = std::min(i, s.size());
  while (i > 0 && i < s.size() && is_continuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

// Every byte of a non-ASCII character counts as part of a word, so accented words aren't split.
// The unsigned type matters, since std::isalnum is undefined for negative values other than EOF.
bool is_word_byte(unsigned char c) {
  return c >= 0x80 || std::isalnum(c) || c == '_';
}

// Skips separators first and then the word before them: in "foo bar  " it goes from 9 back over
// two spaces to 7 and on to 4.
std::size_t word_start(const std::string& s, std::size_t i) {
  while (i > 0 && !is_word_byte(static_cast<unsigned char>(s[i - 1]))) i = prev_boundary(s, i);
  while (i > 0 && is_word_byte(static_cast<unsigned char>(s[i - 1]))) i = prev_boundary(s, i);
  return i;
}

// The mirror of word_start: in "foo bar" it goes from 3 over the space and the word to 7.
std::size_t word_end(const std::string& s, std::size_t i) {
  while (i < s.size() && !is_word_byte(static_cast<unsigned char>(s[i]))) i = next_boundary(s, i);
  while (i < s.size() && is_word_byte(static_cast<unsigned char>(s[i]))) i = next_boundary(s, i);
  return i;
}

// Keeps only printable text: control characters (below U+0020, DEL) are dropped.
std::string printable(const std::string& text) {
  // Going byte by byte is fine for UTF-8, whose multi-byte characters use only bytes from 0x80 up,
  // and those are kept.
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) out.push_back(c);
  }
  return out;
}

}  // namespace

TextInput::TextInput(std::string placeholder, std::string value)
    : placeholder_(std::move(placeholder)), value_(std::move(value)) {}

TreeTag TextInput::tag() const {
  return TreeTag::of<State>();
}
TreeState TextInput::state() const {
  return TreeState::make<State>();
}

Node TextInput::layout(Tree&, const Limits& limits) {
  const float text_height = line_height_.to_pixels(size_);
  const Sizing sizing{width_, Length::shrink()};
  // An empty field is measured by its placeholder, so a shrinking width has room for it. The
  // height is one line plus padding whatever the text.
  const Size intrinsic{
      measure_text(value_.empty() ? placeholder_ : value_, font_, size_, line_height_).width +
          padding_.horizontal(),
      text_height + padding_.vertical()};
  return Node(limits.width(width_).resolve(sizing, intrinsic));
}

std::size_t TextInput::offset_at(float x) const {
  // The boundary whose prefix width is nearest to x.
  std::size_t best = 0;
  float best_distance = std::abs(x);
  // With prefix widths 0, 10 and 20, an x of 14 is 4 from the second boundary and 6 from the
  // third, so the second wins; a tie keeps the earlier one. Whole prefixes are measured rather
  // than single characters summed, matching how draw places the caret.
  for (std::size_t i = next_boundary(value_, 0); i <= value_.size(); i = next_boundary(value_, i)) {
    const float w = measure_text(value_.substr(0, i), font_, size_, line_height_).width;
    if (std::abs(w - x) < best_distance) {
      best = i;
      best_distance = std::abs(w - x);
    }
    // next_boundary returns the size again at the end, so the loop condition alone would never end
    // the loop.
    if (i == value_.size()) break;
  }
  return best;
}

// The caret is set for the new text before that text is in value_. Callers must have checked that
// on_input_ is set.
void TextInput::edit(State& s, Shell& shell, std::string value, std::size_t caret) const {
  s.caret = s.anchor = caret;
  shell.publish_any(on_input_(std::move(value)));
  shell.request_redraw();
}

void TextInput::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout,
                     Cursor cursor, const Rectangle& viewport) const {
  const State& s = tree.get<State>();
  const Rectangle b = layout.bounds();
  // The order sets the priority: a disabled field shows neither focus nor hover, and focus hides
  // hover.
  const TextInputStatus status = !on_input_          ? TextInputStatus::Disabled
                                 : s.focused         ? TextInputStatus::Focused
                                 : cursor.is_over(b) ? TextInputStatus::Hovered
                                                     : TextInputStatus::Active;
  const TextInputStyle st = style_ ? style_(status) : TextInputStyle{};
  draw_background(renderer, b, st.background, st.border, {}, true);
  const Rectangle inner = b.shrink(padding_);
  const Rectangle clip = inner.expand(1).intersection(viewport);
  // The tree is const here, so a stale offset is clamped for each measurement instead of being
  // corrected in the state.
  const auto width_of = [&](std::size_t i) {
    return measure_text(value_.substr(0, clamp_boundary(value_, i)), font_, size_, line_height_)
        .width;
  };
  // In a field 100 wide with the caret 130 into the text, the scroll becomes 30 and the caret
  // stands at the right edge.
  const float caret_x = width_of(s.caret);
  // Scroll the text so the caret stays inside the field.
  const float scroll = std::max(0.0f, caret_x - inner.width);
  const float y = inner.y + inner.height * 0.5f;
  Text t{value_.empty() ? placeholder_ : value_,
         inner.size(),
         size_,
         line_height_,
         font_,
         Alignment::Start,
         Alignment::Center};
  // Filled before the text so that the highlight lies behind it.
  if (s.focused && s.caret != s.anchor && !value_.empty()) {
    const float a = width_of(std::min(s.caret, s.anchor)) - scroll;
    const float z = width_of(std::max(s.caret, s.anchor)) - scroll;
    const float h = line_height_.to_pixels(size_);
    renderer.with_layer(clip, [&] {
      renderer.fill_quad({{inner.x + a, y - h * 0.5f, z - a, h}, {}, {}, false}, st.selection);
    });
  }
  renderer.fill_text(t, {inner.x - scroll, y}, value_.empty() ? st.placeholder : st.value, clip);
  // The caret line is drawn only while nothing is selected.
  if (s.focused && s.caret == s.anchor) {
    const float h = size_;
    renderer.with_layer(clip, [&] {
      renderer.fill_quad({{inner.x + caret_x - scroll, y - h * 0.5f, 1.0f, h}, {}, {}, false},
                         st.value);
    });
  }
}

void TextInput::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                       const Rectangle&) {
  State& s = tree.get<State>();
  // The value may have been replaced since the last event; the string operations below rely on
  // both offsets being valid boundaries.
  s.caret = clamp_boundary(value_, s.caret);
  s.anchor = clamp_boundary(value_, s.anchor);
  const Rectangle b = layout.bounds();
  const float text_x = b.x + padding_.left;
  switch (event.kind) {
    case EventKind::ButtonPressed: {
      if (event.button != MouseButton::Left) break;
      // A press elsewhere, or on a disabled field, drops the focus but isn't captured, so the
      // widget under the pointer can still take it.
      if (!cursor.is_over(b) || !on_input_) {
        if (s.focused) shell.request_redraw();
        s.focused = false;
        s.dragging = false;
        break;
      }
      const Point p = cursor.position();
      // The previous click is needed to tell a double or triple click from separate ones, so each
      // click is stored for the next.
      const Click click = Click::make(p, event.button, shell.now(), s.last_click);
      s.last_click = click;
      const std::size_t at = offset_at(p.x - text_x);
      s.focused = true;
      switch (click.kind()) {
        case Click::Kind::Single:
          s.caret = s.anchor = at;
          s.dragging = true;
          break;
        case Click::Kind::Double:
          // The anchor goes to the start and the caret to the end of the word, so Shift with an
          // arrow key then moves the end. No drag is begun here, unlike after a single click.
          s.anchor = word_start(value_, at);
          s.caret = word_end(value_, at);
          break;
        case Click::Kind::Triple:
          s.anchor = 0;
          s.caret = value_.size();
          break;
      }
      shell.request_keyboard_focus();
      shell.request_redraw();
      shell.capture_event();
      break;
    }
    case EventKind::CursorMoved:
      if (s.dragging) {
        // The anchor stays where the press put it, so the selection runs from there to the
        // pointer, in either direction.
        s.caret = offset_at(cursor.position().x - text_x);
        shell.request_redraw();
        shell.capture_event();
      }
      break;
    case EventKind::ButtonReleased:
      // Not captured, so other widgets also learn of the release.
      s.dragging = false;
      break;
    case EventKind::KeyPressed: {
      if (!s.focused || !on_input_) break;
      const bool ctrl = event.modifiers.ctrl(), shift = event.modifiers.shift();
      // The caret may stand before the anchor; editing needs the two in order.
      const std::size_t lo = std::min(s.caret, s.anchor), hi = std::max(s.caret, s.anchor);
      const bool selected = lo != hi;
      const auto remove = [&](std::size_t from, std::size_t to) {
        std::string v = value_;
        v.erase(from, to - from);
        edit(s, shell, std::move(v), from);
      };
      // Replaces the selection, or inserts at the caret when lo equals hi. With 1 to 3 selected in
      // "abcd", "X" gives "aXd" and puts the caret at 2.
      const auto insert = [&](const std::string& text) {
        std::string v = value_;
        v.replace(lo, hi - lo, text);
        edit(s, shell, std::move(v), lo + text.size());
      };
      // Shift leaves the anchor behind, which extends the selection; otherwise both move and the
      // selection is gone.
      const auto move = [&](std::size_t to) {
        s.caret = to;
        if (!shift) s.anchor = to;
        shell.request_redraw();
      };
      const Key& k = event.key;
      if (k.is(NamedKey::Enter)) {
        if (on_submit_.has_value()) shell.publish_any(on_submit_);
      } else if (k.is(NamedKey::Escape)) {
        s.focused = false;
        shell.request_redraw();
      } else if (k.is(NamedKey::Backspace)) {
        if (selected)
          remove(lo, hi);
        else if (s.caret > 0)
          remove(ctrl ? word_start(value_, s.caret) : prev_boundary(value_, s.caret), s.caret);
      } else if (k.is(NamedKey::Delete)) {
        if (selected)
          remove(lo, hi);
        else if (s.caret < value_.size())
          remove(s.caret, ctrl ? word_end(value_, s.caret) : next_boundary(value_, s.caret));
      } else if (k.is(NamedKey::ArrowLeft)) {
        // Without Shift an arrow key first collapses the selection to its edge on that side
        // instead of moving on from the caret.
        if (selected && !shift)
          move(lo);
        else
          move(ctrl ? word_start(value_, s.caret) : prev_boundary(value_, s.caret));
      } else if (k.is(NamedKey::ArrowRight)) {
        if (selected && !shift)
          move(hi);
        else
          move(ctrl ? word_end(value_, s.caret) : next_boundary(value_, s.caret));
      } else if (k.is(NamedKey::Home)) {
        move(0);
      } else if (k.is(NamedKey::End)) {
        move(value_.size());
      } else if (ctrl && k.is_character("a")) {
        s.anchor = 0;
        s.caret = value_.size();
        shell.request_redraw();
      } else if (ctrl && (k.is_character("c") || k.is_character("x"))) {
        if (selected && shell.clipboard()) {
          const bool written = shell.clipboard()->write_text(value_.substr(lo, hi - lo)).ok();
          // The text is cut only once the clipboard has it, so a failed write loses nothing.
          if (written && k.is_character("x")) remove(lo, hi);
        }
      } else if (ctrl && k.is_character("v")) {
        if (shell.clipboard()) {
          Result<std::string> pasted = shell.clipboard()->read_text();
          if (pasted.ok()) {
            // One line only: line breaks and other control characters are dropped.
            const std::string clean = printable(pasted.value());
            // Pasting text with nothing printable still deletes a selection; with none selected
            // there is no change to publish.
            if (!clean.empty() || selected) insert(clean);
          }
        }
      } else if (!ctrl && !event.modifiers.alt()) {
        // Combinations with Ctrl or Alt are kept from typing text. A key without printable text
        // leaves the value as it is.
        const std::string typed = printable(event.text);
        if (!typed.empty()) insert(typed);
      }
      // A focused, enabled field captures each key press, even one that changed nothing, so
      // shortcuts elsewhere don't fire while typing.
      shell.capture_event();
      break;
    }
    default:
      break;
  }
}

Interaction TextInput::mouse_interaction(const Tree&, Layout layout, Cursor cursor,
                                         const Rectangle&) const {
  if (!cursor.is_over(layout.bounds())) return Interaction::None;
  return on_input_ ? Interaction::Text : Interaction::NotAllowed;
}

void TextInput::operate(Tree& tree, Layout, Operation& operation) {
  State& s = tree.get<State>();
  // The operation is handed the focus flag and may change it; the old value is needed to notice
  // that focus has just arrived.
  const bool was = s.focused;
  operation.focusable(s.focused, id_);
  // A disabled field can't keep focus that an operation gave it.
  if (!on_input_) s.focused = false;
  if (s.focused && !was) s.caret = s.anchor = value_.size();
}

}  // namespace guikit
