#pragma once
// The looks every pick list of the editor shares: the field's raised face with an accent
// border on hover, and its drop-down menu. UI thread.

#include <guikit/pick_list.hpp>

namespace faceplate {

// The field's look; `accent`'s alpha is not used.
guikit::PickListStyleFn pick_list_style(guikit::Color accent);

// The menu's look, the same in every status.
guikit::MenuStyle menu_style();

}  // namespace faceplate
