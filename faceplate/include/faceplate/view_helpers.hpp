// Builders of the views' recurring shapes: section headings with a rule, titled panels
// with a header band, the page tab strip, rules and boxes. Each returns a finished
// element for the caller to place and keeps no state. UI thread, while a view is built
// (sizes named scaled_* follow the UI scale then).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "guikit/button.hpp"
#include "guikit/color.hpp"
#include "guikit/container.hpp"
#include "guikit/flex.hpp"

namespace faceplate {

// The title upper-cased in TEXT_DIM, then a MENU_SELECTED rule filling the row.
guikit::Flex section_heading(std::string_view title);
// The heading over the content.
guikit::Flex section_column(std::string_view title, guikit::AnyElement content);
// A horizontal hairline, 1 px high at every scale, filling the width.
guikit::Container rule_line(guikit::Color color);
// A vertical MENU_SELECTED hairline, 1 px wide, filling the height.
guikit::Container vertical_rule();
// The 21-px header bar around the row, over its dark hairline.
guikit::Flex panel_header(guikit::AnyElement row);
// A panel with its header bar (title at the left, the right-hand element at the right
// edge; both optional: an empty element means none) over the padded content.
guikit::Container titled_panel(std::optional<std::string_view> title, guikit::AnyElement right,
                               guikit::AnyElement content);
// A container n shares wide of its row's free width, filling the height.
guikit::Container portion_width_box(std::uint16_t n, guikit::AnyElement content);
// The elements spread over the full width with equal gaps between them.
guikit::Flex row_of_four(guikit::AnyElement a, guikit::AnyElement b, guikit::AnyElement c,
                         guikit::AnyElement d);
guikit::Flex row_of_five(guikit::AnyElement a, guikit::AnyElement b, guikit::AnyElement c,
                         guikit::AnyElement d, guikit::AnyElement e);
// A well around the content with padding 5 above and below, 8 at the sides.
guikit::Container padding_box(guikit::AnyElement content);
// A well 32 px high around the content, centred vertically.
guikit::Container fixed_box(guikit::AnyElement content);
guikit::Container bounded_box(guikit::AnyElement row);

// One tab of segmented_tabs without its message.
guikit::Button segmented_tab(const std::string& label, bool selected);
// The tabs in their trough, sharing the width equally.
guikit::Container segmented_tab_strip(std::vector<guikit::Button> tabs);

// Equal tabs in a trough; pressing tab i publishes on_select(i). A selected index outside
// the list marks no tab.
template <class F>
guikit::Container segmented_tabs(const std::vector<std::string>& labels, std::size_t selected,
                                 F on_select) {
  std::vector<guikit::Button> tabs;
  tabs.reserve(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    tabs.push_back(segmented_tab(labels[i], i == selected).on_press(on_select(i)));
  }
  return segmented_tab_strip(std::move(tabs));
}

}  // namespace faceplate
