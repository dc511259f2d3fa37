/*
 * Builds the recurring layout pieces of the panels: headings, thin rules, headers, boxes, evenly
 * spread rows and tabs. Small pieces nest in larger ones, so a change to the heading, the header
 * or the fixed box also reaches the builders that wrap it. Content is taken by value and moved
 * into the returned element. Spacings that go through the scaled helpers are fixed when the
 * builder runs, so the wanted UI scale must be set on that thread before the call.
 */
#include "faceplate/view_helpers.hpp"

#include "faceplate/button_styles.hpp"
#include "faceplate/container_styles.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"
#include "guikit/label.hpp"
#include "guikit/space.hpp"

namespace faceplate {

namespace {

using guikit::AnyElement;
using guikit::Container;
using guikit::Flex;
using guikit::Length;
using guikit::Padding;

// Fixed sizes of the header bar and the boxes: the same at every scale.
constexpr float k_header_height = 21.0f;
constexpr float k_header_side_padding = 10.0f;
constexpr float k_tab_height = 24.0f;
constexpr float k_box_height = 32.0f;

// A space of fill width, which takes up a row's spare width and so pushes its neighbours apart.
guikit::Space gap() {
  return guikit::Space::with_width(Length::fill());
}

}  // namespace

Flex section_heading(std::string_view title) {
  // panel_title_text already sets theme::TEXT; the colour call here comes after it so that
  // headings turn out dimmer than panel titles.
  return guikit::row(panel_title_text(title).color(theme::TEXT_DIM),
                     rule_line(theme::MENU_SELECTED))
      .spacing(scaled_8())
      .align_items(guikit::Alignment::Center);
}

Flex section_column(std::string_view title, AnyElement content) {
  return guikit::column(section_heading(title), std::move(content)).spacing(scaled_8());
}

Container rule_line(guikit::Color color) {
  return guikit::container(guikit::Space(Length::fill(), Length::fixed(1)))
      .width(Length::fill())
      .height(Length::fixed(1))
      .style(fill_style(color));
}

Container vertical_rule() {
  return guikit::container(guikit::Space(Length::fixed(1), Length::fill()))
      .width(Length::fixed(1))
      .height(Length::fill())
      .style(fill_style(theme::MENU_SELECTED));
}

// The rim rule is a second child of the column, below the bar and not inside it, so it adds 1 to
// the bar's 21.
Flex panel_header(AnyElement row) {
  return guikit::column(guikit::container(std::move(row))
                            .width(Length::fill())
                            .height(Length::fixed(k_header_height))
                            .padding({0, k_header_side_padding, 0, k_header_side_padding})
                            .align_y(guikit::Alignment::Center)
                            .style(panel_header_style()),
                        rule_line(k_panel_rim));
}

Container titled_panel(std::optional<std::string_view> title, AnyElement right,
                       AnyElement content) {
  Flex header_row = Flex::row().spacing(scaled_6()).align_items(guikit::Alignment::Center);
  // push is called on an rvalue and its result is dropped. The builder depends on push changing
  // header_row in place, which is why header_row is still used after std::move.
  if (title) std::move(header_row).push(panel_title_text(*title));
  // Pushed even without a title, so that the right-hand element stays at the right edge.
  std::move(header_row).push(gap());
  // An empty element means that nothing stands on the right; leaving it out also avoids a stray
  // spacing after the gap.
  if (!right.empty()) std::move(header_row).push(std::move(right));
  Container body = guikit::container(std::move(content)).padding(Padding::all(scaled_8()));
  return guikit::container(guikit::column(panel_header(std::move(header_row)), std::move(body)))
      .style(panel_body_style());
}

// n is a weight against the other fill-width items of the same row: boxes with 1 and 2 get a third
// and two thirds of the width.
Container portion_width_box(std::uint16_t n, AnyElement content) {
  return guikit::container(std::move(content))
      .width(Length::fill_portion(n))
      .height(Length::fill());
}

Flex row_of_four(AnyElement a, AnyElement b, AnyElement c, AnyElement d) {
  // Gaps stand only between the items, so the first and the last touch the row's ends. Items of
  // unequal height line up at the top.
  return guikit::row(std::move(a), gap(), std::move(b), gap(), std::move(c), gap(), std::move(d))
      .align_items(guikit::Alignment::Start);
}

Flex row_of_five(AnyElement a, AnyElement b, AnyElement c, AnyElement d, AnyElement e) {
  return guikit::row(std::move(a), gap(), std::move(b), gap(), std::move(c), gap(), std::move(d),
                     gap(), std::move(e))
      .align_items(guikit::Alignment::Start);
}

Container padding_box(AnyElement content) {
  return guikit::container(std::move(content))
      .padding(Padding::symmetric(5, 8))
      .style(well_style());
}

// The height stays at 32 whatever the content, which is centred vertically in it, so boxes placed
// side by side line up.
Container fixed_box(AnyElement content) {
  return guikit::container(std::move(content))
      .height(Length::fixed(k_box_height))
      .padding(Padding::symmetric(2, 4))
      .align_y(guikit::Alignment::Center)
      .style(well_style());
}

Container bounded_box(AnyElement row) {
  return fixed_box(std::move(row));
}

guikit::Button segmented_tab(const std::string& label, bool selected) {
  // Both the label and its button fill the available width, so the tabs of a strip share it and
  // each label is centred in its tab. Selection changes the font weight as well as the button
  // style.
  return guikit::button(guikit::text(label)
                            .font(guikit::Font::geist(selected ? guikit::Weight::Medium
                                                               : guikit::Weight::Normal))
                            .text_size(12)
                            .line_height(guikit::LineHeight::relative_to_size(1.3f))
                            .width(Length::fill())
                            .align_x(guikit::Alignment::Center))
      .width(Length::fill())
      .height(Length::fixed(k_tab_height))
      .padding(Padding::symmetric(5, 8))
      .style(tab_button_style(selected));
}

Container segmented_tab_strip(std::vector<guikit::Button> tabs) {
  Flex strip = Flex::row().spacing(2);
  // The vector is owned by this function, so the buttons can be moved out one by one; an empty
  // vector leaves just the padded trough.
  for (guikit::Button& tab : tabs) std::move(strip).push(std::move(tab));
  return guikit::container(std::move(strip)).padding(Padding::all(2)).style(trough_style());
}

}  // namespace faceplate
