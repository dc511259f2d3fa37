// Button: a child in a styled box that publishes its message when pressed and released
// over it; without a message it is disabled. Styles get the status. UI thread.
#pragma once

#include <any>
#include <functional>
#include <optional>

#include "guikit/sized_widget.hpp"

namespace guikit {

// Wraps one child element as a pressable box, configured by chained setters and then driven
// through the widget overrides. The message is kept type-erased, and its presence alone decides
// whether the button is enabled. The status is not a field of the widget: it is asked for with the
// tree, layout and cursor of the moment.
enum class ButtonStatus : unsigned char { Active = 0, Hovered = 1, Pressed = 2, Disabled = 3 };

struct ButtonStyle {
  Background background;
  Color text_color = k_black;
  Border border;
  Shadow shadow;
  bool snap = true;
};

using ButtonStyleFn = std::function<ButtonStyle(ButtonStatus)>;

class Button final : public SizedWidget<Button> {
 public:
  explicit Button(AnyElement content);

  template <class M>
  Button&& on_press(M message) && {
    // The any holds exactly the deduced type, so a reader must cast to that same type: a string
    // literal is stored as const char*, not std::string.
    on_press_ = std::any(std::move(message));
    return std::move(*this);
  }
  template <class M>
  Button&& on_press_maybe(std::optional<M> message) && {
    // An empty optional leaves an earlier message in place, so on_press(m) followed by an empty
    // on_press_maybe still gives an enabled button.
    if (message) on_press_ = std::any(std::move(*message));
    return std::move(*this);
  }
  Button&& padding(Padding p) && {
    padding_ = p;
    return std::move(*this);
  }
  Button&& style(ButtonStyleFn f) && {
    style_ = std::move(f);
    return std::move(*this);
  }

  bool is_enabled() const { return on_press_.has_value(); }

  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor, const Rectangle& viewport) const override;
  TreeTag tag() const override;
  TreeState state() const override;
  std::vector<Tree> children() const override;
  void diff(Tree& tree) const override;
  void update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
              const Rectangle& viewport) override;
  Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                const Rectangle& viewport) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;

  ButtonStatus status(const Tree& tree, Layout layout, Cursor cursor) const;

 private:
  AnyElement content_;
  std::any on_press_;
  // Vertical comes first: 5 above and below, 10 left and right, so horizontal() is 20 and
  // vertical() is 10.
  Padding padding_ = Padding::symmetric(5, 10);
  ButtonStyleFn style_;
};

inline Button button(AnyElement content) {
  return Button(std::move(content));
}

}  // namespace guikit
