// Pick list: a field showing the selected option's label with an arrow handle; a press
// opens a menu overlay that highlights the row under the pointer and publishes the option's
// message on a click. The menu stays inside the window: below the field when it fits, else
// above it when it fits there, else shortened to whole rows on the side with more room, with
// a scroll bar (wheel, drag, keys) and the selection scrolled into view. A press outside the
// menu or Escape closes it. UI thread.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "guikit/font.hpp"
#include "guikit/widget.hpp"

namespace guikit {

enum class PickListStatus : unsigned char { Active, Hovered, Opened, OpenedHovered };

struct PickListStyle {
  Color text_color = k_black;
  Color placeholder_color{0.5f, 0.5f, 0.5f, 1};
  Color handle_color = k_black;
  Background background = Color{1, 1, 1, 1};
  Border border{Color{0.5f, 0.5f, 0.5f, 1}, 1.0f, Radius::all(2)};
};

struct MenuStyle {
  Background background = Color{1, 1, 1, 1};
  Border border{Color{0.5f, 0.5f, 0.5f, 1}, 1.0f, Radius::all(0)};
  Color text_color = k_black;
  Color selected_text_color = k_white;
  Background selected_background = Color{0.3f, 0.5f, 0.9f, 1};
  Shadow shadow;
  // The scroll bar of a menu shorter than its rows: the rail and the scroller on it.
  Color rail_color{0, 0, 0, 0.1f};
  Color scroller_color{0.5f, 0.5f, 0.5f, 0.8f};
};

using PickListStyleFn = std::function<PickListStyle(PickListStatus)>;

class PickList final : public Widget {
 public:
  // labels[i] is shown for option i; choosing it publishes messages[i].
  PickList(std::vector<std::string> labels, std::optional<std::size_t> selected,
           std::vector<std::any> messages);

  PickList&& width(Length l) && {
    width_ = l;
    return std::move(*this);
  }
  PickList&& text_size(float s) && {
    text_size_ = s;
    return std::move(*this);
  }
  PickList&& line_height(LineHeight l) && {
    line_height_ = l;
    return std::move(*this);
  }
  PickList&& font(Font f) && {
    font_ = f;
    return std::move(*this);
  }
  PickList&& padding(Padding p) && {
    padding_ = p;
    return std::move(*this);
  }
  PickList&& placeholder(std::string p) && {
    placeholder_ = std::move(p);
    return std::move(*this);
  }
  // The text the field shows, in the text colour, for a selected value that is not among
  // the options (none of them is highlighted when the menu opens).
  PickList&& selected_label(std::string label) && {
    selected_label_ = std::move(label);
    return std::move(*this);
  }
  // Size of the arrow handle (the Icons family's U+E800).
  PickList&& handle_size(float s) && {
    handle_size_ = s;
    return std::move(*this);
  }
  PickList&& style(PickListStyleFn f) && {
    style_ = std::move(f);
    return std::move(*this);
  }
  PickList&& menu_style(MenuStyle s) && {
    menu_style_ = std::move(s);
    return std::move(*this);
  }

  struct State {
    bool open = false;
    std::optional<std::size_t> hovered;  // highlighted menu row
    float menu_offset = 0.0f;            // pixels the rows of a shortened menu are scrolled up
    bool reveal_hovered = false;         // centre the highlighted row at the menu's next layout
    std::optional<float> grab;           // pointer offset inside the dragged scroller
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
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Vector translation) override;

 private:
  friend class PickListMenu;
  float row_height() const;
  std::vector<std::string> labels_;
  std::optional<std::size_t> selected_;
  std::vector<std::any> messages_;
  Length width_ = Length::shrink();
  float text_size_ = 16.0f;
  LineHeight line_height_;
  Font font_;
  Padding padding_ = Padding::symmetric(5, 10);
  std::string placeholder_;
  std::optional<std::string> selected_label_;
  float handle_size_ = 8.0f;
  PickListStyleFn style_;
  MenuStyle menu_style_;
};

// A pick list over values: label(v) names each option, on_select(v) is its message.
template <class T, class Label, class OnSelect>
PickList pick_list(const std::vector<T>& options, std::optional<std::size_t> selected, Label label,
                   OnSelect on_select) {
  std::vector<std::string> labels;
  std::vector<std::any> messages;
  for (const T& o : options) {
    labels.push_back(label(o));
    messages.emplace_back(on_select(o));
  }
  return PickList(std::move(labels), selected, std::move(messages));
}

}  // namespace guikit
