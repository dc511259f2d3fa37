// The widget interface and the element that owns a widget. Widgets are rebuilt by every
// view pass; what must last between passes lives in their Tree. UI thread.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "guikit/color.hpp"
#include "guikit/event.hpp"
#include "guikit/layout.hpp"
#include "guikit/renderer.hpp"
#include "guikit/shell.hpp"
#include "guikit/tree.hpp"

namespace guikit {

// Inherited drawing settings (a container style may set the text colour).
struct DrawStyle {
  Color text_color = k_black;
};

// Something a widget's state can be asked to do, walked over the whole tree.
class Operation {
 public:
  virtual ~Operation() = default;
  // A focusable widget (text input) with its id ("" when it has none).
  virtual void focusable(bool& focused, const std::string& id) = 0;
};

class Overlay;

class Widget {
 public:
  virtual ~Widget() = default;

  // The lengths the widget asks its parent for.
  virtual Sizing size() const = 0;
  virtual Node layout(Tree& tree, const Limits& limits) = 0;
  virtual void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                    Cursor cursor, const Rectangle& viewport) const = 0;

  virtual TreeTag tag() const { return {}; }
  virtual TreeState state() const { return {}; }
  virtual std::vector<Tree> children() const { return {}; }
  virtual void diff(Tree& tree) const;

  // Every widget sees every event; a widget checks bounds itself, so a drag that began
  // on it keeps receiving moves and the release wherever the pointer goes.
  virtual void update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                      const Rectangle& viewport);
  virtual Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                        const Rectangle& viewport) const;
  virtual void operate(Tree& tree, Layout layout, Operation& operation);
  // A layer drawn over everything else (menus, tooltips), or null. The overlay may keep
  // references to this widget and its tree until the next view rebuild.
  virtual std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Vector translation);
};

// An owned widget of unknown message type.
class AnyElement {
 public:
  AnyElement() = default;
  explicit AnyElement(std::unique_ptr<Widget> widget) : widget_(std::move(widget)) {}
  // Any widget value becomes an element.
  template <class W>
  requires std::is_base_of_v<Widget, std::decay_t<W>> &&
      (!std::is_lvalue_reference_v<W>)AnyElement(W&& widget)
      : widget_(std::make_unique<std::decay_t<W>>(std::move(widget))) {}
  Widget& widget() const { return *widget_; }
  bool empty() const { return !widget_; }

 protected:
  std::unique_ptr<Widget> widget_;
};

// Applies a function to every message a child publishes (see Element::map).
std::unique_ptr<Widget> make_map_widget(AnyElement child,
                                        std::function<std::any(std::any&&)> convert);

// A widget whose messages are of type M.
template <class M>
class Element : public AnyElement {
 public:
  Element() = default;
  explicit Element(std::unique_ptr<Widget> widget) : AnyElement(std::move(widget)) {}
  template <class W>
  requires std::is_base_of_v<Widget, std::decay_t<W>> &&
      (!std::is_lvalue_reference_v<W>)Element(W&& widget)
      : AnyElement(std::make_unique<std::decay_t<W>>(std::move(widget))) {}

  // The same element publishing f(message) for each of its messages (also from overlays).
  template <class F>
  auto map(F f) && -> Element<std::invoke_result_t<F, M>> {
    using N = std::invoke_result_t<F, M>;
    return Element<N>(
        make_map_widget(std::move(*this), [f = std::move(f)](std::any&& m) -> std::any {
          return std::any(f(std::any_cast<M&&>(std::move(m))));
        }));
  }
};

// Helpers for widgets with children.
Interaction strongest(Interaction a, Interaction b);

}  // namespace guikit
