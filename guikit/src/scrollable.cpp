/*
 * Shows content of unbounded height through a fixed box and moves it with the wheel or a draggable
 * bar. The content is laid out unscrolled, so its nodes keep unscrolled positions; drawing shifts
 * them up by the offset, while cursor and viewport are shifted down by it before they are handed
 * to the content. The offset and the held point of a drag live in the tree's State. Layout clamps
 * that offset, and the other passes derive the bar geometry anew from it.
 */
#include "guikit/scrollable.hpp"

#include <algorithm>

#include "guikit/overlay.hpp"
#include "scroll_bar.hpp"

namespace guikit {

Scrollable::Scrollable(AnyElement content)
    : SizedWidget({Length::fill(), Length::fill()}), content_(std::move(content)) {}

TreeTag Scrollable::tag() const {
  return TreeTag::of<State>();
}
TreeState Scrollable::state() const {
  return TreeState::make<State>();
}

std::vector<Tree> Scrollable::children() const {
  std::vector<Tree> t;
  t.push_back(Tree::make(content_.widget()));
  return t;
}

void Scrollable::diff(Tree& tree) const {
  tree.diff_children(std::span(&content_, 1));
}

Node Scrollable::layout(Tree& tree, const Limits& limits) {
  const Limits own = limits.width(sizing_.width).height(sizing_.height);
  const Size size = own.resolve(sizing_, own.max());
  const float content_width = std::max(size.width - rail_width_ - margin_, 0.0f);
  // Unbounded height lets the content report its full height, from which the scroll range follows.
  // The rail and margin are taken off the width even when nothing scrolls, so the content keeps
  // its width when the bar comes or goes.
  Node content =
      content_.widget().layout(tree.children[0], Limits({0, 0}, {content_width, k_unbounded}));
  State& s = tree.get<State>();
  // The content may have shrunk or the box grown since the offset was set: content 500 high in a
  // box 200 high allows at most 300, so an offset of 400 becomes 300.
  s.offset = std::clamp(s.offset, 0.0f, std::max(content.size().height - size.height, 0.0f));
  return Node(size, {std::move(content)});
}

// Without overflow the scroller keeps its default value and max_offset is 0. Drawing and pressing
// therefore test max_offset first, which also keeps scroller_on from dividing by zero.
Scrollable::Bars Scrollable::bars(const State& s, Layout layout) const {
  const Rectangle b = layout.bounds();
  const float content_h = layout.child(0).bounds().height;
  Bars bars;
  bars.content = {b.x, b.y, std::max(b.width - rail_width_ - margin_, 0.0f), b.height};
  bars.rail = {b.right() - rail_width_, b.y, rail_width_, b.height};
  bars.max_offset = std::max(content_h - b.height, 0.0f);
  if (bars.max_offset > 0) {
    bars.scroller = scroller_on(bars.rail, scroller_width_, b.height, s.offset, bars.max_offset);
  }
  return bars;
}

void Scrollable::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                      Cursor cursor, const Rectangle& viewport) const {
  const State& s = tree.get<State>();
  const Bars bars = this->bars(s, layout);
  const Rectangle visible = bars.content.intersection(viewport);
  if (visible.width > 0 && visible.height > 0) {
    // With an offset of 50, a pointer at y 120 becomes 170, the place in the unscrolled layout
    // that is seen there. Outside the visible part the cursor is withheld, so clipped content
    // doesn't look hovered.
    const Cursor inner =
        cursor.is_over(visible) ? cursor.translated({0, s.offset}) : Cursor::unavailable();
    renderer.with_layer(visible, [&] {
      renderer.with_translation({0, -s.offset}, [&] {
        content_.widget().draw(tree.children[0], renderer, style, layout.child(0), inner,
                               visible.translate({0, s.offset}));
      });
    });
  }
  if (bars.max_offset > 0) {
    renderer.fill_quad({bars.rail, {k_transparent, 0, Radius::all(rail_width_ * 0.5f)}, {}, false},
                       rail_color_);
    renderer.fill_quad(
        {bars.scroller, {k_transparent, 0, Radius::all(scroller_width_ * 0.5f)}, {}, false},
        scroller_color_);
  }
}

void Scrollable::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                        const Rectangle& viewport) {
  State& s = tree.get<State>();
  Bars bars = this->bars(s, layout);
  // The bars were computed before the offset changes, yet remain good enough here: offset_for_drag
  // reads only the scroller's height, which doesn't depend on the offset.
  const auto drag_to = [&](float pointer_y) {
    s.offset =
        offset_for_drag(bars.rail, bars.scroller, *s.grab, pointer_y, s.offset, bars.max_offset);
    shell.request_redraw();
  };
  // A held scroller takes moves and the left release before the content sees them, wherever the
  // pointer is, so a drag goes on beside the rail.
  if (s.grab) {
    if (event.kind == EventKind::CursorMoved) {
      drag_to(cursor.position().y);
      shell.capture_event();
      return;
    }
    if (event.is_left_release()) {
      s.grab.reset();
      shell.capture_event();
      return;
    }
  }
  if (event.is_left_press() && bars.max_offset > 0 && cursor.is_over(bars.rail)) {
    const float y = cursor.position().y;
    s.grab = scroller_grab(bars.scroller, y);
    // The test uses the scroller's own x, so only the height counts: a press on the rail beside
    // the narrower scroller holds it without a jump. Above or below it, the scroller's middle is
    // brought to the pointer.
    if (!bars.scroller.contains({bars.scroller.x, y})) drag_to(y);
    shell.capture_event();
    return;
  }

  const bool over = cursor.is_over(bars.content);
  // Moves and releases reach the content with a position even outside its box, so a drag begun
  // inside, such as a text selection, can continue and end there.
  const bool follows =
      event.kind == EventKind::CursorMoved || event.kind == EventKind::ButtonReleased;
  const Cursor inner = over || (follows && cursor.is_available()) ? cursor.translated({0, s.offset})
                                                                  : Cursor::unavailable();
  // Areas from this index on are added by the content in its unscrolled coordinates; those already
  // in the list must not be shifted.
  const std::size_t areas = shell.redraw_areas().size();
  content_.widget().update(tree.children[0], event, layout.child(0), inner, shell,
                           bars.content.intersection(viewport).translate({0, s.offset}));
  // The content is drawn scrolled, inside the content box.
  shell.offset_redraw_areas(areas, {0, -s.offset}, bars.content);
  // The content goes first, so a nested scrollable that takes the wheel keeps this one still.
  if (shell.is_event_captured()) return;
  if (event.kind == EventKind::WheelScrolled && cursor.is_over(layout.bounds())) {
    const float dy = event.scroll.unit == ScrollDelta::Unit::Lines ? event.scroll.y * k_line_pixels
                                                                   : event.scroll.y;
    // A positive dy scrolls towards the top: offset 30 with dy 50 stops at 0.
    const float next = std::clamp(s.offset - dy, 0.0f, bars.max_offset);
    if (next != s.offset) {
      s.offset = next;
      shell.request_redraw();
    }
    // Captured even at either end of the range, so the wheel doesn't pass on to whatever encloses
    // this widget.
    shell.capture_event();
  }
}

Interaction Scrollable::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                          const Rectangle& viewport) const {
  const State& s = tree.get<State>();
  const Bars bars = this->bars(s, layout);
  if (s.grab) return Interaction::Grabbing;
  // Idle rather than None: a Stack takes None as leave to ask the layers below, and the rail
  // should cover them.
  if (bars.max_offset > 0 && cursor.is_over(bars.rail)) return Interaction::Idle;
  if (!cursor.is_over(bars.content)) return Interaction::None;
  return content_.widget().mouse_interaction(
      tree.children[0], layout.child(0), cursor.translated({0, s.offset}),
      bars.content.intersection(viewport).translate({0, s.offset}));
}

void Scrollable::operate(Tree& tree, Layout layout, Operation& operation) {
  content_.widget().operate(tree.children[0], layout.child(0), operation);
}

std::unique_ptr<Overlay> Scrollable::overlay(Tree& tree, Layout layout, Vector translation) {
  // Overlays are placed from unscrolled layout positions, so the shift that drawing applies has to
  // be added to the translation.
  const float offset = tree.get<State>().offset;
  return content_.widget().overlay(tree.children[0], layout.child(0),
                                   translation + Vector{0, -offset});
}

}  // namespace guikit
