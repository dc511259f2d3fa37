// Button styles of the editor's views: each maps the button's status to a fresh toolkit
// style record; Disabled always looks like Active. Pure functions, UI thread.
#pragma once

#include "guikit/button.hpp"

namespace faceplate {

guikit::ButtonStyle outline_button_style(guikit::ButtonStatus status);
guikit::ButtonStyle menu_button_style(guikit::ButtonStatus status);
guikit::ButtonStyle ghost_button_style(guikit::ButtonStatus status);
// Styles with captured values return the function the toolkit calls with the status.
guikit::ButtonStyleFn list_row_style(bool selected);
guikit::ButtonStyleFn chip_button_style(bool selected);
guikit::ButtonStyleFn toggle_button_style(bool on);
guikit::ButtonStyleFn tab_button_style(bool selected);
guikit::ButtonStyleFn sync_button_style(guikit::Color color, bool on);

}  // namespace faceplate
