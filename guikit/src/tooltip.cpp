/*
 * Shows a tip beside its content once the pointer has rested over it for a delay. The widget
 * itself lays out and draws only the content; the tip exists as a second child tree and appears
 * through an overlay. Update runs the timer: it notes when hovering began, asks for a redraw at
 * the due time, and sets `shown` when an event arrives after it. The overlay pass reads that flag
 * to decide whether to add the tip.
 */
#include "guikit/tooltip.hpp"

#include <algorithm>

#include "guikit/overlay.hpp"

namespace guikit {

// The tip, placed above or below the content and kept inside the window; it takes no
// pointer input.
class TooltipOverlay final : public Overlay {
 public:
  // Keeps references to the tooltip and to the tip's tree, so both must outlive the overlay.
  TooltipOverlay(const Tooltip& tooltip, Tree& tip_tree, Rectangle content)
      : tooltip_(tooltip), tree_(tip_tree), content_(content) {}

  Node layout(Size window) override {
    const float pad = tooltip_.padding_;
    // The padding is taken off the window before measuring and added back below, so the tip is
    // asked to fit with its padding.
    Node tip = tooltip_.tip_.widget().layout(
        tree_, Limits({0, 0}, window).shrink(Padding::all(pad)).loose());
    const Size size{tip.size().width + 2 * pad, tip.size().height + 2 * pad};
    tip.move_to({pad, pad});
    float x = content_.center().x - size.width * 0.5f;
    float y = tooltip_.position_ == Tooltip::Position::Top
                  ? content_.y - tooltip_.gap_ - size.height
                  : content_.bottom() + tooltip_.gap_;
    // In a window 800 wide, a tip 100 wide centred on 780 would start at 730 and is moved to 700.
    // The max with 0 keeps clamp's bounds in order when the tip is wider than the window, which
    // then starts at the left edge.
    x = std::clamp(x, 0.0f, std::max(window.width - size.width, 0.0f));
    // A tip without enough room isn't flipped to the other side but pushed back into the window,
    // where it may cover the content.
    y = std::clamp(y, 0.0f, std::max(window.height - size.height, 0.0f));
    Node node(size, {std::move(tip)});
    node.move_to({x, y});
    return node;
  }

  void draw(Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor) const override {
    const ContainerStyle& s = tooltip_.style_;
    draw_background(renderer, layout.bounds(), s.background, s.border, s.shadow, s.snap);
    // The style's own text colour wins; without one the tip takes the colour passed in.
    const DrawStyle inner{s.text_color.value_or(style.text_color)};
    tooltip_.tip_.widget().draw(tree_, renderer, inner, layout.child(0), cursor, layout.bounds());
  }

  bool is_over(Layout, Cursor) const override { return false; }

 private:
  const Tooltip& tooltip_;
  Tree& tree_;
  Rectangle content_;
};

Tooltip::Tooltip(AnyElement content, AnyElement tip, Position position)
    : content_(std::move(content)), tip_(std::move(tip)), position_(position) {}

Sizing Tooltip::size() const {
  return content_.widget().size();
}
TreeTag Tooltip::tag() const {
  return TreeTag::of<State>();
}
TreeState Tooltip::state() const {
  return TreeState::make<State>();
}

// The order is fixed: child 0 is the content and child 1 the tip, and the other methods index them
// so.
std::vector<Tree> Tooltip::children() const {
  std::vector<Tree> t;
  t.push_back(Tree::make(content_.widget()));
  t.push_back(Tree::make(tip_.widget()));
  return t;
}

void Tooltip::diff(Tree& tree) const {
  // Guarantees that both slots exist before they are indexed.
  tree.children.resize(2);
  tree.children[0].diff(content_.widget());
  tree.children[1].diff(tip_.widget());
}

Node Tooltip::layout(Tree& tree, const Limits& limits) {
  Node content = content_.widget().layout(tree.children[0], limits);
  // The tip takes no room here, so showing it never moves the surrounding layout.
  const Size size = content.size();
  return Node(size, {std::move(content)});
}

void Tooltip::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                   Cursor cursor, const Rectangle& viewport) const {
  content_.widget().draw(tree.children[0], renderer, style, layout.child(0), cursor, viewport);
}

void Tooltip::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                     const Rectangle& viewport) {
  // The content handles the event first, and the hover is tracked even if it captured it.
  content_.widget().update(tree.children[0], event, layout.child(0), cursor, shell, viewport);
  State& s = tree.get<State>();
  // A redraw event brings its own time, and the delay is measured against that.
  const Instant now = event.kind == EventKind::RedrawRequested ? event.time : shell.now();
  if (!cursor.is_over(layout.bounds())) {
    // Leaving needs a redraw only if there is a tip to take away.
    if (s.shown) shell.request_redraw();
    s.hovered_since.reset();
    s.shown = false;
    return;
  }
  // Set once per visit, so moving about over the content doesn't restart the delay.
  if (!s.hovered_since) s.hovered_since = now;
  if (s.shown) return;
  if (now - *s.hovered_since >= delay_) {
    s.shown = true;
    shell.request_redraw();
  } else {
    // Asked again on each event until the tip shows, always for the same moment. The redraw event
    // at that time comes back through this method and finds the delay over.
    shell.request_redraw_at(*s.hovered_since + delay_);
  }
}

Interaction Tooltip::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                       const Rectangle& viewport) const {
  return content_.widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport);
}

void Tooltip::operate(Tree& tree, Layout layout, Operation& operation) {
  content_.widget().operate(tree.children[0], layout.child(0), operation);
}

std::unique_ptr<Overlay> Tooltip::overlay(Tree& tree, Layout layout, Vector translation) {
  std::unique_ptr<Overlay> inner =
      content_.widget().overlay(tree.children[0], layout.child(0), translation);
  // An overlay of the content, such as an open menu, is passed on whether or not the tip shows.
  if (!tree.get<State>().shown) return inner;
  std::vector<std::unique_ptr<Overlay>> both;
  both.push_back(std::move(inner));
  // The bounds are moved by the translation to where the content is seen, for instance inside a
  // scrolled parent.
  both.push_back(std::make_unique<TooltipOverlay>(*this, tree.children[1],
                                                  layout.bounds().translate(translation)));
  return group_overlays(std::move(both));
}

}  // namespace guikit
