#pragma once
// The looks every pick list of the editor shares: the field's raised face with an accent
// border on hover, and its drop-down menu. UI thread.

#include <guikit/pick_list.hpp>

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace faceplate {

// The field's look; `accent`'s alpha is not used.
guikit::PickListStyleFn pick_list_style(guikit::Color accent);

// The menu's look, the same in every status.
guikit::MenuStyle menu_style();

// A field `width` wide with the editor's settings: text 11, arrow 8, padding 4 above and
// below, 8 right and 8 + `left_inset` left, the looks above in `accent`.
guikit::PickList styled_pick_list(std::vector<std::string> labels,
                                  std::optional<std::size_t> selected,
                                  std::vector<std::any> messages, float width, guikit::Color accent,
                                  float left_inset = 0.0f);

}  // namespace faceplate
