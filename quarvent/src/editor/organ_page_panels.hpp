#pragma once
// The organ page's recurring pieces: the row of Continental footage sliders, the titled
// model panel whose header carries the two model buttons, and the status element (a value
// over a label). Each returns a finished element of editor messages and keeps no state.
// Editor (UI) thread, while the view is built.

#include "editor/editor_message.hpp"

#include <guikit/color.hpp>
#include <guikit/font.hpp>
#include <guikit/widget.hpp>
#include <quarvent/params/organ_params.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvent::editor {

// One 40-px FootageSlider per footage index first..end - 1 (0..5 are 16', 8', 4', IV, ~,
// M), in a row spaced scaled_8, each with the given cap colour.
guikit::Element<EditorMessage> footage_strip_row(OrganParams& params, std::size_t first,
                                                 std::size_t end, guikit::Color cap_color);

// The titled panel of the model's controls, "Continental" and "Compact" buttons in its
// header (the current model's selected; a press sends SelectModel).
guikit::Element<EditorMessage> model_switch_panel(const OrganParams& params, std::string_view title,
                                                  guikit::AnyElement content);

// The value over the label in a padded well; a warning swaps their colours (value
// TEXT_DIM, label ACCENT). A value wider than the room it gets is drawn smaller, down to
// size 11, keeping its line's height.
guikit::Element<EditorMessage> labelled_value(std::string value, guikit::Font value_font,
                                              float value_size, std::string_view label,
                                              bool warning);

}  // namespace quarvent::editor
