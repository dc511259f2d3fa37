/*
 * Shows the chosen option in a field and, while open, the options in a menu laid over the window.
 * A press on the field flips the open flag in State, and overlay then supplies a PickListMenu that
 * works on the same State. Choosing a row publishes that option's message and closes the menu; the
 * selection itself is not changed here. The menu's layout works out the visible height and scroll
 * range that its drawing, hit tests and scrolling use, so it has to run before them.
 */
#include "guikit/pick_list.hpp"

#include <algorithm>
#include <cmath>

#include "guikit/container.hpp"
#include "guikit/overlay.hpp"
#include "scroll_bar.hpp"

namespace guikit {

namespace {

std::string arrow_text() {
  return "\xEE\xA0\x80";
}  // U+E800 in UTF-8

// Logical pixels: the menu's frame around its rows, and the scroll bar of a shortened menu
// (its width and its gap to the frame).
constexpr float k_frame = 1.0f;
constexpr float k_rail_width = 6.0f;
constexpr float k_rail_gap = 2.0f;

}  // namespace

// The open menu: one row per option below (or above) the field, scrolled when shortened.
class PickListMenu final : public Overlay {
 public:
  // The list and the state are held by reference and must outlive the menu. The field's rectangle
  // is copied and has to be in window coordinates.
  PickListMenu(const PickList& list, PickList::State& state, Rectangle field)
      : list_(list), state_(state), field_(field) {}

  // Picks a side of the field, cuts the height to the room there, and then sets the scroll range
  // and brings the offset into it.
  Node layout(Size window) override {
    const float row = list_.row_height();
    const float rows_height = row * static_cast<float>(list_.labels_.size());
    const float wanted = rows_height + 2 * k_frame;
    const float below = std::max(window.height - field_.bottom(), 0.0f);
    const float above = std::max(field_.y, 0.0f);
    // Opens downwards if the menu fits there, or if it fits on neither side and there is at least
    // as much room below. A menu of 140 with 120 below and 150 above goes up whole; one of 200
    // also goes up, shortened.
    const bool down = wanted <= below || (wanted > above && below >= above);
    const float room = down ? below : above;
    float height = wanted;
    if (wanted > room) {
      // Whole rows, so that the last one shown is not cut; the scroll bar tells of the rest.
      const float rows = row > 0 ? std::floor((room - 2 * k_frame) / row + 1e-3f) : 0.0f;
      // With rows of 24 and room for 150, six rows fit and the menu is 146 high. The small addend
      // keeps rounding from losing a row that fits exactly. If not even one row fits, the menu
      // takes all the room there is.
      height = rows >= 1 ? rows * row + 2 * k_frame : room;
    }
    // Keeps the menu inside the window. The upper bound is held at 0 or more because std::clamp
    // needs ordered bounds, so a field wider than the window starts at the left edge.
    const float x = std::clamp(field_.x, 0.0f, std::max(window.width - field_.width, 0.0f));
    Node node({field_.width, height});
    node.move_to({x, down ? field_.bottom() : field_.y - height});

    view_height_ = std::max(height - 2 * k_frame, 0.0f);
    max_offset_ = std::max(rows_height - view_height_, 0.0f);
    // Done here and not on opening, because the visible height is not known before. The flag is
    // cleared afterwards so that later layouts do not undo the user's scrolling.
    if (state_.reveal_hovered && state_.hovered && row > 0) {
      // The highlighted row in the middle, scrolled by whole rows.
      const float centred =
          (static_cast<float>(*state_.hovered) + 0.5f) * row - view_height_ * 0.5f;
      // Row 10 of height 24 in a view of 144 centres at 180, which is 7.5 rows and rounds to 8, an
      // offset of 192.
      state_.menu_offset = std::round(centred / row) * row;
    }
    state_.reveal_hovered = false;
    // Also brings back an offset that was kept from a longer list or a smaller window.
    state_.menu_offset = std::clamp(state_.menu_offset, 0.0f, max_offset_);
    return node;
  }

  void draw(Renderer& renderer, const DrawStyle&, Layout layout, Cursor) const override {
    const Rectangle b = layout.bounds();
    const MenuStyle& m = list_.menu_style_;
    draw_background(renderer, b, m.background, m.border, m.shadow, true);
    const float row = list_.row_height();
    // The layer covers only the inside of the frame, so that rows scrolled halfway do not paint
    // over the border.
    renderer.with_layer(b.shrink(Padding::all(k_frame)), [&] {
      for (std::size_t i = 0; i < list_.labels_.size(); ++i) {
        const Rectangle r = row_bounds(b, i);
        // Rows scrolled out of the menu are skipped, so a long list costs little to draw.
        if (r.bottom() < b.y || r.y > b.bottom()) continue;
        // An empty highlight equals no index, so no row is marked then.
        const bool hot = state_.hovered == i;
        if (hot) renderer.fill_quad({r, {}, {}, true}, m.selected_background);
        Text t{list_.labels_[i], r.size(),         list_.text_size_, list_.line_height_,
               list_.font_,      Alignment::Start, Alignment::Center};
        // The text is centred vertically on its anchor, which is why the anchor is the middle of
        // the row and not its top.
        renderer.fill_text(t, {r.x + list_.padding_.left, r.y + row * 0.5f},
                           hot ? m.selected_text_color : m.text_color, r);
      }
    });
    // The bar needs no clipping by the layer, and row_bounds has already kept its column free of
    // rows.
    if (!scrolls()) return;
    const ScrollBar bar = scroll_bar(b);
    const Border round{k_transparent, 0, Radius::all(k_rail_width * 0.5f)};
    renderer.fill_quad({bar.rail, round, {}, false}, m.rail_color);
    renderer.fill_quad({bar.scroller, round, {}, false}, m.scroller_color);
  }

  void update(const Event& event, Layout layout, Cursor cursor, Shell& shell) override {
    const Rectangle b = layout.bounds();
    // A drag comes first and ignores where the pointer is, so it goes on outside the menu until
    // the left button is released. Other events during a drag still reach the switch below.
    if (state_.grab) {
      if (event.kind == EventKind::CursorMoved) {
        drag_to(b, cursor.position().y);
        shell.request_redraw();
        shell.capture_event();
        return;
      }
      if (event.is_left_release()) {
        state_.grab.reset();
        shell.capture_event();
        return;
      }
    }
    switch (event.kind) {
      case EventKind::CursorMoved:
        // Moving out of the menu keeps the highlight, so the arrow keys can go on from it. Over
        // the scroll bar there is no row, and the highlight is cleared.
        if (cursor.is_over(b)) {
          const std::optional<std::size_t> row = row_at(b, cursor.position());
          if (row != state_.hovered) {
            state_.hovered = row;
            shell.request_redraw();
          }
        }
        break;
      case EventKind::ButtonPressed:
        // The bar is tested before the rows, so a press on it scrolls and does not choose or
        // close.
        if (event.is_left_press() && scrolls() && cursor.is_over(scroll_bar(b).column)) {
          grab(b, cursor.position().y);
          shell.request_redraw();
        } else if (cursor.is_over(b)) {
          if (const std::optional<std::size_t> row = row_at(b, cursor.position())) {
            // The constructor gave messages_ the length of labels_, so a row found by row_at has
            // an entry here.
            shell.publish_any(list_.messages_[*row]);
            close(shell);
          }
        } else {
          close(shell);
        }
        // Every press counts as handled, including one outside that only closes the menu.
        shell.capture_event();
        break;
      case EventKind::WheelScrolled:
        if (cursor.is_over(b)) {
          // Wheel steps in lines become whole rows. One line towards the end is y = -1, and since
          // dy is subtracted below, the offset grows by one row.
          const float dy = event.scroll.unit == ScrollDelta::Unit::Lines
                               ? event.scroll.y * list_.row_height()
                               : event.scroll.y;
          state_.menu_offset = std::clamp(state_.menu_offset - dy, 0.0f, max_offset_);
          // The rows moved under the pointer: the one it is over now is the highlighted one.
          if (const std::optional<std::size_t> row = row_at(b, cursor.position()))
            state_.hovered = row;
          shell.request_redraw();
          // The event is taken even at the end of the range or when all rows fit, so it is not
          // offered on as unused.
          shell.capture_event();
        }
        break;
      case EventKind::KeyPressed:
        if (event.key.is(NamedKey::Escape)) {
          close(shell);
          shell.capture_event();
        } else if (event.key.is(NamedKey::ArrowDown) || event.key.is(NamedKey::ArrowUp)) {
          const std::size_t n = list_.labels_.size();
          if (n > 0) {
            const bool down = event.key.is(NamedKey::ArrowDown);
            // With no highlight the start is chosen so that the step lands on an end: of five
            // rows, Down goes from 4 to 0 and Up from 0 to 4.
            const std::size_t cur = state_.hovered.value_or(down ? n - 1 : 0);
            // Adding n before subtracting keeps the unsigned index from wrapping below 0.
            state_.hovered = down ? (cur + 1) % n : (cur + n - 1) % n;
            // Keys can move the highlight past the visible rows, so the menu scrolls after it.
            keep_in_view(*state_.hovered);
            shell.request_redraw();
          }
          shell.capture_event();
        } else if (event.key.is(NamedKey::Enter) && state_.hovered) {
          // Reached only with a highlighted row; Enter without one is left uncaptured.
          shell.publish_any(list_.messages_[*state_.hovered]);
          close(shell);
          shell.capture_event();
        }
        break;
      default:
        break;
    }
  }

  // A dragged scroller keeps the pointer from the view below wherever it goes.
  bool is_over(Layout layout, Cursor cursor) const override {
    return state_.grab.has_value() || cursor.is_over(layout.bounds());
  }

  Interaction mouse_interaction(Layout layout, Cursor cursor) const override {
    const Rectangle b = layout.bounds();
    if (state_.grab) return Interaction::Grabbing;
    if (!cursor.is_over(b)) return Interaction::None;
    // Over the bar the pointer keeps its ordinary shape, since a press there chooses nothing.
    if (scrolls() && cursor.is_over(scroll_bar(b).column)) return Interaction::Idle;
    return row_at(b, cursor.position()) ? Interaction::Pointer : Interaction::None;
  }

 private:
  struct ScrollBar {
    Rectangle column;  // takes the presses: the rail with its gaps, the menu's full height
    Rectangle rail;
    Rectangle scroller;
  };

  // False until layout has run, because the range starts at 0.
  bool scrolls() const { return max_offset_ > 0; }

  // Only meaningful while the menu scrolls.
  ScrollBar scroll_bar(const Rectangle& b) const {
    const Rectangle inner = b.shrink(Padding::all(k_frame));
    // The column is 6 + 2 * 2 = 10 wide, the same width that row_bounds takes off the rows.
    const float column_width = k_rail_width + 2 * k_rail_gap;
    ScrollBar bar;
    bar.column = {inner.right() - column_width, inner.y, column_width, inner.height};
    // The rail is inset by the gap on every side, and its height stops at 0 in a very low menu.
    bar.rail = {bar.column.x + k_rail_gap, inner.y + k_rail_gap, k_rail_width,
                std::max(inner.height - 2 * k_rail_gap, 0.0f)};
    bar.scroller =
        scroller_on(bar.rail, k_rail_width, view_height_, state_.menu_offset, max_offset_);
    return bar;
  }

  // Starts a drag. A press on the scroller leaves the offset alone, while a press elsewhere in the
  // column moves the scroller to the pointer at once.
  void grab(const Rectangle& b, float pointer_y) {
    const Rectangle scroller = scroll_bar(b).scroller;
    // Must be set before drag_to, which reads it without checking.
    state_.grab = scroller_grab(scroller, pointer_y);
    if (pointer_y < scroller.y || pointer_y >= scroller.bottom()) drag_to(b, pointer_y);
  }
  void drag_to(const Rectangle& b, float pointer_y) {
    // Worked out anew each time because the scroller's place depends on the offset that the last
    // move changed.
    const ScrollBar bar = scroll_bar(b);
    state_.menu_offset = offset_for_drag(bar.rail, bar.scroller, *state_.grab, pointer_y,
                                         state_.menu_offset, max_offset_);
  }

  // Scrolls as little as brings row i wholly into view.
  void keep_in_view(std::size_t i) {
    const float row = list_.row_height();
    const float top = row * static_cast<float>(i);
    // The inner min scrolls up to a row above the view, the max down to one below it. With rows of
    // 24, a view of 72 and offset 0, row 5 gives 120 + 24 - 72 = 72, which shows rows 3 to 5.
    state_.menu_offset = std::max(std::min(state_.menu_offset, top), top + row - view_height_);
    state_.menu_offset = std::clamp(state_.menu_offset, 0.0f, max_offset_);
  }

  // The row's place after scrolling, which may lie outside the menu; its width leaves out the
  // scroll bar's column.
  Rectangle row_bounds(const Rectangle& b, std::size_t i) const {
    const float row = list_.row_height();
    const float bar = scrolls() ? k_rail_width + 2 * k_rail_gap : 0.0f;
    return {b.x + k_frame, b.y + k_frame + row * static_cast<float>(i) - state_.menu_offset,
            b.width - 2 * k_frame - bar, row};
  }
  // The vertical inverse of row_bounds. With rows of 24, the menu at y 100 and offset 48, a
  // pointer at y 130 gives 130 - 100 - 1 + 48 = 77, row 3. Horizontally only the scroll bar is
  // excluded, so callers check that the pointer is over the menu.
  std::optional<std::size_t> row_at(const Rectangle& b, Point p) const {
    const float row = list_.row_height();
    const float y = p.y - b.y - k_frame + state_.menu_offset;
    // Tested before the conversion below, since a negative value has no unsigned index and a row
    // height of 0 would divide by zero.
    if (y < 0 || row <= 0) return std::nullopt;
    if (scrolls() && scroll_bar(b).column.contains(p)) return std::nullopt;
    const auto i = static_cast<std::size_t>(y / row);
    if (i >= list_.labels_.size()) return std::nullopt;
    return i;
  }
  // The scroll offset may stay as it is, because opening the menu resets it.
  void close(Shell& shell) {
    state_.open = false;
    state_.hovered.reset();
    state_.grab.reset();
    shell.request_redraw();
  }

  const PickList& list_;
  // Belongs to the field's tree, so the highlight, offset and drag survive when a new menu object
  // is made.
  PickList::State& state_;
  Rectangle field_;
  float view_height_ = 0.0f;  // of the rows' window inside the frame
  float max_offset_ = 0.0f;
};

PickList::PickList(std::vector<std::string> labels, std::optional<std::size_t> selected,
                   std::vector<std::any> messages)
    : labels_(std::move(labels)), selected_(selected), messages_(std::move(messages)) {
  // Makes both vectors the same length: a missing message becomes an empty one and surplus ones
  // are dropped, so one index serves both.
  messages_.resize(labels_.size());
  // An index past the end counts as no selection, so draw can use selected_ on labels_ without a
  // further check.
  if (selected_ && *selected_ >= labels_.size()) selected_.reset();
}

TreeTag PickList::tag() const {
  return TreeTag::of<State>();
}
TreeState PickList::state() const {
  return TreeState::make<State>();
}

// Shared by the field and the menu's rows, so an option is as high as the closed field's natural
// height.
float PickList::row_height() const {
  return line_height_.to_pixels(text_size_) + padding_.vertical();
}

Node PickList::layout(Tree&, const Limits& limits) {
  // The widest of all texts that could be shown sets the width, so the field does not change size
  // when the selection does.
  float widest = measure_text(placeholder_, font_, text_size_, line_height_).width;
  if (selected_label_)
    widest =
        std::max(widest, measure_text(*selected_label_, font_, text_size_, line_height_).width);
  for (const std::string& l : labels_)
    widest = std::max(widest, measure_text(l, font_, text_size_, line_height_).width);
  const float handle = measure_text(arrow_text(), Font::icons(), handle_size_, line_height_).width;
  // The right padding is counted once more as the gap between the text and the handle.
  const Size intrinsic{widest + handle + padding_.horizontal() + padding_.right, row_height()};
  return Node(limits.width(width_).resolve({width_, Length::shrink()}, intrinsic));
}

void PickList::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout,
                    Cursor cursor, const Rectangle&) const {
  const State& s = tree.get<State>();
  const Rectangle b = layout.bounds();
  const bool over = cursor.is_over(b);
  const PickListStatus status =
      s.open ? (over ? PickListStatus::OpenedHovered : PickListStatus::Opened)
      : over ? PickListStatus::Hovered
             : PickListStatus::Active;
  // Without a style function the default style is used for every status.
  const PickListStyle st = style_ ? style_(status) : PickListStyle{};
  draw_background(renderer, b, st.background, st.border, {}, true);
  const float cy = b.y + b.height * 0.5f;
  const Rectangle inner = b.shrink(padding_);
  const bool has_value = selected_.has_value() || selected_label_.has_value();
  // A selected index takes precedence over a label given on its own, and the placeholder comes
  // last.
  Text label{selected_ ? labels_[*selected_] : selected_label_.value_or(placeholder_),
             inner.size(),
             text_size_,
             line_height_,
             font_,
             Alignment::Start,
             Alignment::Center};
  renderer.fill_text(label, {inner.x, cy}, has_value ? st.text_color : st.placeholder_color,
                     inner.expand(1));
  // The text has no bounds of its own and is aligned to its end, so it grows leftwards from the
  // anchor at the right padding.
  Text handle{arrow_text(),   {k_unbounded, k_unbounded}, handle_size_, line_height_, Font::icons(),
              Alignment::End, Alignment::Center};
  renderer.fill_text(handle, {b.right() - padding_.right, cy}, st.handle_color, b);
}

void PickList::update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                      const Rectangle&) {
  State& s = tree.get<State>();
  // The same press opens and closes. Either way the offset and any drag are reset, so each opening
  // starts afresh.
  if (event.is_left_press() && cursor.is_over(layout.bounds())) {
    s.open = !s.open;
    // Opening highlights the selected option, which reveal_hovered then brings into view at the
    // menu's next layout.
    s.hovered = s.open ? selected_ : std::nullopt;
    s.menu_offset = 0.0f;
    s.reveal_hovered = s.open;
    s.grab.reset();
    shell.capture_event();
    shell.request_redraw();
  } else if (event.kind == EventKind::CursorMoved) {
    // The hovered look is derived from the cursor while drawing and is not stored, so any movement
    // may change it.
    shell.request_redraw();
  }
}

Interaction PickList::mouse_interaction(const Tree&, Layout layout, Cursor cursor,
                                        const Rectangle&) const {
  return cursor.is_over(layout.bounds()) ? Interaction::Pointer : Interaction::None;
}

std::unique_ptr<Overlay> PickList::overlay(Tree& tree, Layout layout, Vector translation) {
  State& s = tree.get<State>();
  if (!s.open) return nullptr;
  // The field's bounds are shifted by the translation so that the menu can compare them with the
  // window's size.
  return std::make_unique<PickListMenu>(*this, s, layout.bounds().translate(translation));
}

}  // namespace guikit
