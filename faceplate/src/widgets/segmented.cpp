/*
 * Shows a parameter as a row or grid of segments and turns a press on one into begin, set and end
 * messages on the shell's list. The rvalue setters configure the widget, and columns_ switches
 * between row and grid in measuring, hit-testing and painting. segment_bounds is the shared
 * geometry: segment_at tests it for hover, press and cursor shape, and draw paints into the same
 * rectangles. The hovered index lives in the tree's SegmentedState, which update writes and draw
 * reads. Painting follows the modulated value, or the shown selection, while select compares with
 * the stored one.
 */
#include "faceplate/widgets/segmented.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/paint.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/param_message.hpp"
#include "faceplate/pointer_input.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace faceplate {

namespace {

constexpr float k_row_height = 28.0f;
constexpr float k_grid_row_height = 40.0f;
constexpr float k_inset = 2.0f;  // around a row's segments and between them
constexpr float k_disabled_alpha = 0.35f;
constexpr float k_hover_alpha = 0.035f;
constexpr float k_lamp_hover_lift = 0.08f;
constexpr std::size_t k_maskable_segments = 64;

}  // namespace

float lfo_shape_preview(sigwork::LfoShape shape, float x) {
  if (shape == sigwork::LfoShape::Sine) return std::sin(2.0f * std::numbers::pi_v<float> * x);
  // Every shape but Sine gets this triangle: 0 at f = 0, 1 at 0.25, -1 at 0.75 and back to 0 at 1.
  // Subtracting the floor wraps negative x as well, so x = -0.25 gives f = 0.75 and a result of
  // -1.
  const float f = x - std::floor(x);
  if (f < 0.25f) return 4.0f * f;
  if (f < 0.75f) return 2.0f - 4.0f * f;
  return 4.0f * f - 4.0f;
}

Segmented::Segmented(plugkit::ParamRef param, std::vector<SegmentLabel> labels)
    : param_(param), labels_(std::move(labels)) {}

Segmented&& Segmented::width(guikit::Length width) && {
  width_ = width;
  return std::move(*this);
}

Segmented&& Segmented::grid(std::uint32_t columns) && {
  // segment_bounds and fixed_height divide by the column count, so 0 is raised to 1.
  columns_ = std::max<std::uint32_t>(columns, 1);
  return std::move(*this);
}

Segmented&& Segmented::height(float height) && {
  height_ = height;
  return std::move(*this);
}

Segmented&& Segmented::shown_selection(std::size_t index) && {
  shown_selection_ = index;
  return std::move(*this);
}

Segmented&& Segmented::label_font(guikit::Font font) && {
  label_font_ = font;
  return std::move(*this);
}

Segmented&& Segmented::accent(guikit::Color accent) && {
  accent_ = accent;
  return std::move(*this);
}

Segmented&& Segmented::sub_labels(std::vector<std::string> texts) && {
  sub_labels_ = std::move(texts);
  return std::move(*this);
}

// Bit i stands for segment i, so a mask of 5 disables segments 0 and 2.
Segmented&& Segmented::disabled_segments(std::uint64_t mask) && {
  disabled_segments_ = mask;
  return std::move(*this);
}

Segmented&& Segmented::text_size(float size) && {
  text_size_ = size;
  return std::move(*this);
}

Segmented&& Segmented::disabled(bool disabled) && {
  disabled_ = disabled;
  return std::move(*this);
}

Segmented&& Segmented::lamp_dots(bool on) && {
  lamp_dots_ = on;
  return std::move(*this);
}

std::size_t Segmented::segment_count() const {
  return std::max<std::size_t>(labels_.size(), 1);
}

int Segmented::step_count() const {
  // Values less one: an enum's variants, a bool's two, an int's max - min + 1.
  return std::max(param_->step_count(), 1);
}

// Rounds to the nearest step: with 4 steps, 0.6 becomes 2.4 and then 2. The clamp comes before the
// cast because converting a negative float to std::size_t is undefined. The result can exceed the
// last label when the parameter has more values than there are labels, and then no segment matches
// it.
std::size_t Segmented::index_of(float normalized) const {
  const int s = step_count();
  const float i = std::round(normalized * static_cast<float>(s));
  return static_cast<std::size_t>(std::clamp(i, 0.0f, static_cast<float>(s)));
}

float Segmented::row_height() const {
  return height_.value_or(columns_ ? k_grid_row_height : k_row_height);
}

float Segmented::gap() const {
  return height_ ? 4.0f : 6.0f;
}

float Segmented::fixed_height() const {
  if (!columns_) return row_height();
  const std::size_t c = *columns_;
  // Rounds the row count up, and an empty grid still takes one row. Seven labels in 3 columns make
  // 3 rows, so without an explicit height the result is 3 * 40 + 2 * 6 = 132.
  const std::size_t rows = std::max<std::size_t>((labels_.size() + c - 1) / c, 1);
  return static_cast<float>(rows) * row_height() + static_cast<float>(rows - 1) * gap();
}

bool Segmented::is_segment_disabled(std::size_t i) const {
  // The range test must come first: shifting a 64-bit value by 64 or more is undefined. Segments
  // from 64 on therefore count as enabled.
  return i < k_maskable_segments && (disabled_segments_ >> i & 1u) != 0;
}

guikit::Rectangle Segmented::segment_bounds(const guikit::Rectangle& b, std::size_t i) const {
  const float n = static_cast<float>(segment_count());
  const float fi = static_cast<float>(i);
  if (!columns_) {
    // Takes off the two outer insets and the n - 1 between segments before dividing. A width of
    // 128 with 3 segments gives 40 each, starting at 2, 44 and 86 and ending 2 short of the right
    // edge.
    const float sw = (b.width - 2 * k_inset - k_inset * (n - 1)) / n;
    return {b.x + k_inset + fi * (sw + k_inset), b.y + k_inset, sw, b.height - 2 * k_inset};
  }
  const std::size_t c = *columns_;
  const float g = gap();
  // Grid cells have gaps between them but no outer inset. With width 252, 3 columns and a gap of
  // 6, each cell is 80 wide, and i = 4 falls in column 1 of row 1, at an x offset of 86.
  const float cw = (b.width - g * static_cast<float>(c - 1)) / static_cast<float>(c);
  const float h = row_height();
  const float col = static_cast<float>(i % c);
  const float row = static_cast<float>(i / c);
  return {b.x + col * (cw + g), b.y + row * (h + g), cw, h};
}

std::optional<std::size_t> Segmented::segment_at(const guikit::Rectangle& bounds,
                                                 guikit::Point p) const {
  if (disabled_) return std::nullopt;
  for (std::size_t i = 0; i < segment_count(); ++i) {
    if (!segment_bounds(bounds, i).contains(p)) continue;
    if (is_segment_disabled(i)) return std::nullopt;
    return i;
  }
  return std::nullopt;
}

guikit::Sizing Segmented::size() const {
  return {width_, guikit::Length::fixed(fixed_height())};
}

guikit::Node Segmented::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node(limits.resolve(size(), {0.0f, fixed_height()}));
}

guikit::TreeTag Segmented::tag() const {
  return guikit::TreeTag::of<SegmentedState>();
}

guikit::TreeState Segmented::state() const {
  return guikit::TreeState::make<SegmentedState>();
}

void Segmented::select(guikit::Shell& shell, std::size_t i) const {
  MessageList& list = shell.messages();
  // A press on the stored value changes nothing.
  if (i == index_of(param_->normalized_value())) return;
  // The inverse of index_of: segment 1 of 2 steps gives 0.5. An index past the step count gives
  // more than 1, which the enum branch relies on.
  const float x = static_cast<float>(i) / static_cast<float>(step_count());
  // From here on every path reaches the matching end message, even when the value needs no set.
  list.emplace_back(ParamMessage::begin(param_));
  if (plugkit::EnumParam* e = param_.as_enum()) {
    // A segment past the enum's variants stands for the first.
    const int variant = x > 1.0f ? 0 : e->preview_plain(x);
    // Can be equal when an extra segment is pressed: with 3 variants, i = 3 gives x = 1.5 and so
    // variant 0. If that is the stored variant already, begin and end go out alone.
    if (variant != e->unmodulated_index()) {
      list.emplace_back(ParamMessage::set(param_, e->preview_normalized(variant)));
    }
  } else if (plugkit::BoolParam* b = param_.as_bool()) {
    const float target = i >= 1 ? 1.0f : 0.0f;
    if (target != b->normalized_value()) list.emplace_back(ParamMessage::set(param_, target));
  } else if (plugkit::IntParam* n = param_.as_int()) {
    set_int_param_if_changed(list, *n, x);
  }
  list.emplace_back(ParamMessage::end(param_));
}

void Segmented::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                       guikit::Cursor cursor, guikit::Shell& shell, const guikit::Rectangle&) {
  SegmentedState& s = tree.get<SegmentedState>();
  if (disabled_) {
    // Drops a hover left from before the widget was disabled, as the return below keeps the later
    // branches from clearing it.
    if (s.hovered) {
      s.hovered.reset();
      shell.request_redraw();
    }
    return;
  }
  const guikit::Rectangle bounds = layout.bounds();
  // Leaving the window ends the hover too (no move follows it).
  if (event.kind == guikit::EventKind::CursorMoved ||
      event.kind == guikit::EventKind::FingerMoved || event.kind == guikit::EventKind::CursorLeft) {
    const std::optional<guikit::Point> p = event_pointer(event, cursor);
    const std::optional<std::size_t> hovered = p ? segment_at(bounds, *p) : std::nullopt;
    if (hovered != s.hovered) {
      s.hovered = hovered;
      shell.request_redraw();
    }
  } else if (is_press(event)) {
    const std::optional<guikit::Point> p = event_pointer(event, cursor);
    const std::optional<std::size_t> i = p ? segment_at(bounds, *p) : std::nullopt;
    // A press that hits no enabled segment is left uncaptured for other widgets.
    if (!i) return;
    shell.capture_event();
    select(shell, *i);
  }
}

guikit::Interaction Segmented::mouse_interaction(const guikit::Tree&, guikit::Layout layout,
                                                 guikit::Cursor cursor,
                                                 const guikit::Rectangle&) const {
  if (cursor.is_available() && segment_at(layout.bounds(), cursor.position())) {
    return guikit::Interaction::Pointer;
  }
  return guikit::Interaction::None;
}

void Segmented::draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle&,
                     guikit::Layout layout, guikit::Cursor,
                     const guikit::Rectangle& viewport) const {
  const SegmentedState& s = tree.get<SegmentedState>();
  const guikit::Rectangle bounds = layout.bounds();
  const float a = disabled_ ? k_disabled_alpha : 1.0f;
  // The value the sound has now, host modulation included.
  const std::size_t current = index_of(param_->modulated_normalized_value());
  const std::size_t selected = shown_selection_.value_or(current);
  if (!columns_) draw_trough(renderer, bounds, 8.0f, a);
  // Without labels the one segment that hit-tests is not painted: only the trough shows.
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const guikit::Rectangle seg = segment_bounds(bounds, i);
    const bool is_selected = i == selected;
    const bool is_hovered = s.hovered == i;
    draw_segment(renderer, seg, is_selected, is_hovered);
    // Marks where the parameter is when another selection is shown: with a value at 1 and a shown
    // selection of 3, segment 3 is painted as selected and segment 1 gets this outline, drawn over
    // its face and under its label.
    if (shown_selection_ && *shown_selection_ != current && i == current) {
      guikit::Quad outline;
      outline.bounds = seg;
      outline.border = {faded(theme::LAMP_OFF), 1.0f, guikit::Radius::all(6.0f)};
      renderer.fill_quad(outline, std::monostate{});
    }
    draw_label(renderer, seg, i, is_selected, is_hovered, viewport);
  }
}

guikit::Color Segmented::faded(guikit::Color c) const {
  return disabled_ ? c.with_alpha(k_disabled_alpha) : c;
}

void Segmented::draw_segment(guikit::Renderer& renderer, const guikit::Rectangle& seg,
                             bool selected, bool hovered) const {
  const float a = disabled_ ? k_disabled_alpha : 1.0f;
  if (columns_) {
    guikit::Quad cell;
    cell.bounds = seg;
    guikit::Background fill = std::monostate{};
    guikit::Color border = faded(theme::MENU_SELECTED);
    if (selected) {
      // 0.014 is 0.04 times k_disabled_alpha, so a change to either needs the product worked out
      // again.
      fill = guikit::k_white.with_alpha(disabled_ ? 0.014f : 0.04f);
      border = faded(accent_);
    } else if (hovered) {
      fill = theme::SURFACE;
      border = faded(theme::LAMP_OFF);
    }
    cell.border = {border, 1.0f, guikit::Radius::all(8.0f)};
    renderer.fill_quad(cell, fill);
    return;
  }
  if (lamp_dots_) {
    const float t = hovered && !selected ? k_lamp_hover_lift : 0.0f;
    const guikit::Color light = mix_color(theme::FIELD_BG, guikit::k_white, t);
    const guikit::Color dark = mix_color(theme::FACE_LOW, guikit::k_white, t);
    if (selected) {
      draw_gradient_face(renderer, seg, 6.0f, light, dark, a);
    } else {
      draw_raised_face(renderer, seg, 6.0f, light, dark, a);
    }
    return;
  }
  if (selected) {
    draw_raised_face(renderer, seg, 6.0f, theme::FIELD_BG, theme::FACE_LOW, a);
  } else if (hovered) {
    fill_rounded(renderer, seg, 6.0f, guikit::k_white.with_alpha(k_hover_alpha * a));
  }
}

void Segmented::draw_label(guikit::Renderer& renderer, const guikit::Rectangle& seg, std::size_t i,
                           bool selected, bool hovered, const guikit::Rectangle& viewport) const {
  const bool off = is_segment_disabled(i);
  const guikit::Point c = seg.center();
  if (const ShapeLabel* shape = std::get_if<ShapeLabel>(&labels_[i])) {
    // Keeps 6 free beside the curve in narrow segments, and the floor of 1 stops the box from
    // reaching a zero or negative width.
    const float box_w = std::max(std::min(columns_ ? 32.0f : 22.0f, seg.width - 6.0f), 1.0f);
    const float box_h = columns_ ? 16.0f : 12.0f;
    guikit::Color color = off ? theme::HINT : selected ? accent_ : theme::TEXT_MUTED;
    if (disabled_) color.a *= k_disabled_alpha;
    stroke_function_preview(
        renderer, c.x, c.y, box_w, box_h,
        [s = shape->shape](float x) { return lfo_shape_preview(s, x); }, color);
    return;
  }
  const std::string& text = std::get<std::string>(labels_[i]);
  const guikit::Color color = faded(off                   ? theme::HINT
                                    : selected || hovered ? theme::TEXT
                                                          : theme::TEXT_MUTED);
  // The sub-label list may be shorter than the labels; segments past its end keep their text
  // vertically centred.
  const bool has_sub = sub_labels_ && i < sub_labels_->size();
  const float label_y = has_sub ? c.y - 7.0f : c.y;
  guikit::Text label;
  label.content = text;
  label.bounds = seg.size();
  label.size = text_size_;
  label.line_height = guikit::LineHeight::relative_to_size(1.3f);
  label.font = selected ? guikit::Font::geist(guikit::Weight::Medium) : label_font_;
  label.align_x = guikit::Alignment::Center;
  label.align_y = guikit::Alignment::Center;
  float label_x = c.x;
  if (lamp_dots_) {
    const float text_w = estimate_text_width(text, text_size_);
    // Centres dot and text as one group: 4 for the dot, 5 of space, then the estimated text. For a
    // text of 31 the group is 40 wide, so the dot's centre is 18 left of the middle and the text's
    // centre 4.5 right of it.
    const float left = c.x - (text_w + 9.0f) / 2.0f;
    guikit::Color dot = selected ? accent_ : theme::LAMP_OFF;
    if (disabled_) dot.a *= k_disabled_alpha;
    fill_dot(renderer, left + 2.0f, label_y, 2.0f, dot);
    label_x = left + 9.0f + text_w / 2.0f;
  }
  renderer.fill_text(label, {label_x, label_y}, color, viewport);
  if (has_sub) {
    const guikit::Color sub = faded(off                      ? theme::HINT
                                    : lamp_dots_ && selected ? theme::TEXT_MUTED
                                                             : theme::TEXT_DIM);
    draw_text_label(renderer, (*sub_labels_)[i], guikit::Font::mono(), 10.0f, c.x, c.y + 8.0f,
                    guikit::Alignment::Center, sub, viewport);
  }
}

}  // namespace faceplate
