#pragma once
// The look of every pick list of the editor: the field (raised at rest, lit in the accent
// when hovered, pressed while open) and its drop-down menu, and the field's common
// settings. Pure functions, UI thread.

#include <guikit/pick_list.hpp>

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace faceplate {

// The field's style by status, its border lit in `accent` (alpha replaced) when hovered or
// open.
guikit::PickListStyleFn pick_list_style(guikit::Color accent);
guikit::MenuStyle menu_style();

// A pick list `width` wide with the editor's text, padding (8 + `left_inset` on the left),
// arrow and styles.
guikit::PickList styled_pick_list(std::vector<std::string> labels,
                                  std::optional<std::size_t> selected,
                                  std::vector<std::any> messages, float width, guikit::Color accent,
                                  float left_inset = 0.0f);

}  // namespace faceplate
