/*
 * Supplies the do-nothing defaults that a widget inherits, and two wrappers: one makes a child
 * widget publish converted messages, the other presents several overlays as one. The mapping
 * wrapper hands layout, drawing and tree calls straight to its child; only update goes through
 * with_mapped_shell, which gathers the child's messages and converts them for the outer shell. An
 * overlay opened by a mapped child is wrapped the same way, so its messages are converted too.
 */
#include "guikit/widget.hpp"

#include <algorithm>

#include "guikit/overlay.hpp"

namespace guikit {

// Tree::diff calls this only when the tags match. The default leaves the stored state and children
// as they are, so a widget whose child elements can change has to override it.
void Widget::diff(Tree&) const {}

void Widget::update(Tree&, const Event&, Layout, Cursor, Shell&, const Rectangle&) {}

Interaction Widget::mouse_interaction(const Tree&, Layout, Cursor, const Rectangle&) const {
  return Interaction::None;
}

void Widget::operate(Tree&, Layout, Operation&) {}

std::unique_ptr<Overlay> Widget::overlay(Tree&, Layout, Vector) {
  return nullptr;
}

// The larger enumerator value wins, so the order in which Interaction is declared decides which
// cursor shows when overlays disagree.
Interaction strongest(Interaction a, Interaction b) {
  return std::max(a, b);
}

namespace {

using Convert = std::function<std::any(std::any&&)>;

// Runs `handle` on a shell with its own message list and publishes the converted messages.
template <class F>
void with_mapped_shell(Shell& shell, const Convert& convert, F&& handle) {
  // The inner shell has the outer one's platform and time but its own list, which keeps
  // unconverted messages out of the outer list. They are published in list order once `handle` has
  // returned.
  std::vector<std::any> local;
  Shell inner(local, shell.platform(), shell.now());
  handle(inner);
  shell.merge(inner);
  for (std::any& m : local) shell.publish_any(convert(std::move(m)));
}

class MapOverlay final : public Overlay {
 public:
  MapOverlay(std::unique_ptr<Overlay> inner, Convert convert)
      : inner_(std::move(inner)), convert_(std::move(convert)) {}
  Node layout(Size window) override { return inner_->layout(window); }
  void draw(Renderer& r, const DrawStyle& s, Layout l, Cursor c) const override {
    inner_->draw(r, s, l, c);
  }
  void update(const Event& e, Layout l, Cursor c, Shell& shell) override {
    with_mapped_shell(shell, convert_, [&](Shell& inner) { inner_->update(e, l, c, inner); });
  }
  Interaction mouse_interaction(Layout l, Cursor c) const override {
    return inner_->mouse_interaction(l, c);
  }
  bool is_over(Layout l, Cursor c) const override { return inner_->is_over(l, c); }

 private:
  std::unique_ptr<Overlay> inner_;
  Convert convert_;
};

class MapWidget final : public Widget {
 public:
  MapWidget(AnyElement child, Convert convert)
      : child_(std::move(child)), convert_(std::move(convert)) {}

  Sizing size() const override { return child_.widget().size(); }
  Node layout(Tree& tree, const Limits& limits) override {
    return child_.widget().layout(tree, limits);
  }
  void draw(const Tree& tree, Renderer& r, const DrawStyle& s, Layout l, Cursor c,
            const Rectangle& v) const override {
    child_.widget().draw(tree, r, s, l, c, v);
  }
  // Tag, state, children and diff are the child's own, so the wrapper adds no level to the tree:
  // the Tree it receives is the child's. Putting a mapping around a widget leaves its tag equal,
  // and Tree::diff then does not discard its state.
  TreeTag tag() const override { return child_.widget().tag(); }
  TreeState state() const override { return child_.widget().state(); }
  std::vector<Tree> children() const override { return child_.widget().children(); }
  void diff(Tree& tree) const override { child_.widget().diff(tree); }
  void update(Tree& tree, const Event& e, Layout l, Cursor c, Shell& shell,
              const Rectangle& v) override {
    with_mapped_shell(shell, convert_,
                      [&](Shell& inner) { child_.widget().update(tree, e, l, c, inner, v); });
  }
  Interaction mouse_interaction(const Tree& tree, Layout l, Cursor c,
                                const Rectangle& v) const override {
    return child_.widget().mouse_interaction(tree, l, c, v);
  }
  void operate(Tree& tree, Layout l, Operation& op) override {
    child_.widget().operate(tree, l, op);
  }
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout l, Vector t) override {
    std::unique_ptr<Overlay> inner = child_.widget().overlay(tree, l, t);
    if (!inner) return nullptr;
    // The conversion is copied, not moved, because this widget still needs it for later updates
    // and overlays.
    return std::make_unique<MapOverlay>(std::move(inner), convert_);
  }

 private:
  AnyElement child_;
  Convert convert_;
};

// Layout makes one child node per item in the same order, and the other methods pair items_[i]
// with l.child(i), so no item may be skipped or reordered.
class GroupOverlay final : public Overlay {
 public:
  explicit GroupOverlay(std::vector<std::unique_ptr<Overlay>> items) : items_(std::move(items)) {}
  Node layout(Size window) override {
    std::vector<Node> nodes;
    for (auto& o : items_) nodes.push_back(o->layout(window));
    return Node(window, std::move(nodes));
  }
  void draw(Renderer& r, const DrawStyle& s, Layout l, Cursor c) const override {
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->draw(r, s, l.child(i), c);
  }
  void update(const Event& e, Layout l, Cursor c, Shell& shell) override {
    // Goes from the last item, drawn on top, down to the first. With three items the order is 2,
    // 1, 0; if item 1 captures the event, item 0 never sees it.
    for (std::size_t i = items_.size(); i-- > 0;) {
      items_[i]->update(e, l.child(i), c, shell);
      if (shell.is_event_captured()) break;
    }
  }
  Interaction mouse_interaction(Layout l, Cursor c) const override {
    Interaction best = Interaction::None;
    for (std::size_t i = 0; i < items_.size(); ++i)
      best = strongest(best, items_[i]->mouse_interaction(l.child(i), c));
    return best;
  }
  bool is_over(Layout l, Cursor c) const override {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->is_over(l.child(i), c)) return true;
    return false;
  }

 private:
  std::vector<std::unique_ptr<Overlay>> items_;
};

}  // namespace

std::unique_ptr<Widget> make_map_widget(AnyElement child, Convert convert) {
  return std::make_unique<MapWidget>(std::move(child), std::move(convert));
}

std::unique_ptr<Overlay> group_overlays(std::vector<std::unique_ptr<Overlay>> overlays) {
  std::erase(overlays, nullptr);
  if (overlays.empty()) return nullptr;
  // A lone overlay is returned without a group around it, so its layout node is its own and not a
  // child of another.
  if (overlays.size() == 1) return std::move(overlays.front());
  return std::make_unique<GroupOverlay>(std::move(overlays));
}

}  // namespace guikit
