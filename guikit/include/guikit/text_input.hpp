// Text input: a one-line editable field with placeholder, caret, selection, the usual
// editing keys, clipboard copy/cut/paste, typed text and submit. It publishes the whole
// new value on every edit; the application passes the value back in. UI thread.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>

#include "guikit/click.hpp"
#include "guikit/font.hpp"
#include "guikit/widget.hpp"

namespace guikit {

enum class TextInputStatus : unsigned char { Active, Hovered, Focused, Disabled };

struct TextInputStyle {
  Background background = Color{1, 1, 1, 1};
  Border border{Color{0.5f, 0.5f, 0.5f, 1}, 1.0f, Radius::all(2)};
  Color placeholder{0.5f, 0.5f, 0.5f, 1};
  Color value = k_black;
  Color selection{0.3f, 0.5f, 0.9f, 0.4f};
};

using TextInputStyleFn = std::function<TextInputStyle(TextInputStatus)>;

class TextInput final : public Widget {
 public:
  TextInput(std::string placeholder, std::string value);

  // Focus tasks find the input by this id.
  TextInput&& id(std::string id) && {
    id_ = std::move(id);
    return std::move(*this);
  }
  // f: std::string -> message; without it the input is disabled.
  template <class F>
  TextInput&& on_input(F f) && {
    on_input_ = [f = std::move(f)](std::string v) { return std::any(f(std::move(v))); };
    return std::move(*this);
  }
  template <class M>
  TextInput&& on_submit(M message) && {
    on_submit_ = std::any(std::move(message));
    return std::move(*this);
  }
  TextInput&& size(float s) && {
    size_ = s;
    return std::move(*this);
  }
  TextInput&& line_height(LineHeight l) && {
    line_height_ = l;
    return std::move(*this);
  }
  TextInput&& font(Font f) && {
    font_ = f;
    return std::move(*this);
  }
  TextInput&& padding(Padding p) && {
    padding_ = p;
    return std::move(*this);
  }
  TextInput&& width(Length l) && {
    width_ = l;
    return std::move(*this);
  }
  TextInput&& style(TextInputStyleFn f) && {
    style_ = std::move(f);
    return std::move(*this);
  }

  // The editing state, kept in the tree: focus, caret and selection anchor as byte
  // offsets into the value (always on UTF-8 boundaries), the last click for
  // double-click word selection, and whether a selection drag runs.
  struct State {
    bool focused = false;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool dragging = false;
    std::optional<Click> last_click;
  };

  Sizing size() const override { return {width_, Length::shrink()}; }
  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor, const Rectangle& viewport) const override;
  TreeTag tag() const override;
  TreeState state() const override;
  void update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
              const Rectangle& viewport) override;
  Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                const Rectangle& viewport) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;

 private:
  void edit(State& s, Shell& shell, std::string value, std::size_t caret) const;
  std::size_t offset_at(float x) const;
  std::string id_;
  std::string placeholder_;
  std::string value_;
  std::function<std::any(std::string)> on_input_;
  std::any on_submit_;
  float size_ = 16.0f;
  LineHeight line_height_;
  Font font_;
  Padding padding_ = Padding::all(5);
  Length width_ = Length::fill();
  TextInputStyleFn style_;
};

inline TextInput text_input(std::string placeholder, std::string value) {
  return TextInput(std::move(placeholder), std::move(value));
}

}  // namespace guikit
