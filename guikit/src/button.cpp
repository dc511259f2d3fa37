/*
 * Wraps one content element in a padded, styled box that publishes a message when a left press and
 * its release both land on it. Events go to the content first, and the button reacts only to those
 * left uncaptured. The pressed flag lives in the tree, so a click survives a view rebuild between
 * press and release; drawing combines it with the cursor position to choose the look.
 */
#include "guikit/button.hpp"

#include "guikit/container.hpp"

namespace guikit {

namespace {

struct ButtonState {
  bool pressed = false;
};

}  // namespace

// The content must hold a widget, as its size is read here; it is read from content_ because the
// parameter has already been moved from.
Button::Button(AnyElement content) : content_(std::move(content)) {
  const Sizing s = content_.widget().size();
  sizing_ = {Length::shrink().enclose(s.width), Length::shrink().enclose(s.height)};
}

TreeTag Button::tag() const {
  return TreeTag::of<ButtonState>();
}
TreeState Button::state() const {
  return TreeState::make<ButtonState>();
}

std::vector<Tree> Button::children() const {
  std::vector<Tree> t;
  t.push_back(Tree::make(content_.widget()));
  return t;
}

void Button::diff(Tree& tree) const {
  tree.diff_children(std::span(&content_, 1));
}

Node Button::layout(Tree& tree, const Limits& limits) {
  const Limits own = limits.width(sizing_.width).height(sizing_.height);
  Node content = content_.widget().layout(tree.children[0], own.shrink(padding_).loose());
  // Measured before the content node is moved away below. With 5 of padding on each side, 40 by 20
  // content offers 50 by 30 to resolve and sits at (5, 5).
  const Size size = own.resolve(sizing_, {content.size().width + padding_.horizontal(),
                                          content.size().height + padding_.vertical()});
  content.move_to({padding_.left, padding_.top});
  return Node(size, {std::move(content)});
}

ButtonStatus Button::status(const Tree& tree, Layout layout, Cursor cursor) const {
  if (!is_enabled()) return ButtonStatus::Disabled;
  // A held button dragged off its bounds looks Active, and Pressed again once the pointer returns.
  if (cursor.is_over(layout.bounds()))
    return tree.get<ButtonState>().pressed ? ButtonStatus::Pressed : ButtonStatus::Hovered;
  return ButtonStatus::Active;
}

void Button::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout,
                  Cursor cursor, const Rectangle& viewport) const {
  const ButtonStyle s = style_ ? style_(status(tree, layout, cursor)) : ButtonStyle{};
  draw_background(renderer, layout.bounds(), s.background, s.border, s.shadow, s.snap);
  content_.widget().draw(tree.children[0], renderer, DrawStyle{s.text_color}, layout.child(0),
                         cursor, viewport);
}

void Button::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                    const Rectangle& viewport) {
  content_.widget().update(tree.children[0], event, layout.child(0), cursor, shell, viewport);
  // Keeps a press taken by a nested button from pressing this one too.
  if (shell.is_event_captured()) return;
  ButtonState& s = tree.get<ButtonState>();
  const bool over = cursor.is_over(layout.bounds());
  switch (event.kind) {
    case EventKind::ButtonPressed:
      if (event.button == MouseButton::Left && is_enabled() && over) {
        s.pressed = true;
        shell.capture_event();
        shell.request_redraw();
      }
      break;
    case EventKind::ButtonReleased:
      // Ends the press wherever the pointer is, but publishes only over the button, so dragging
      // off before releasing cancels the click.
      if (event.button == MouseButton::Left && s.pressed) {
        s.pressed = false;
        if (over && is_enabled()) shell.publish_any(on_press_);
        shell.capture_event();
        shell.request_redraw();
      }
      break;
    // No bounds check, since the move that leaves the button must also redraw it.
    case EventKind::CursorMoved:
      // Hover changes the look.
      shell.request_redraw();
      break;
    default:
      break;
  }
}

Interaction Button::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                      const Rectangle& viewport) const {
  const Interaction inner =
      content_.widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport);
  if (inner != Interaction::None) return inner;
  return is_enabled() && cursor.is_over(layout.bounds()) ? Interaction::Pointer : Interaction::None;
}

void Button::operate(Tree& tree, Layout layout, Operation& operation) {
  content_.widget().operate(tree.children[0], layout.child(0), operation);
}

}  // namespace guikit
