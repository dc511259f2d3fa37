/*
 * Builds pieces of the organ page from the parameters and texts its callers pass in. The slider
 * row binds to the parameters directly and wraps the sliders' messages for the editor. The model
 * panel only reads the current model: a press on its buttons sends a message and changes no
 * parameter here. The status element takes its text ready-made and settles just its size and
 * colours.
 */
#include "editor/organ_page_panels.hpp"

#include <faceplate/button_styles.hpp>
#include <faceplate/container_styles.hpp>
#include <faceplate/theme.hpp>
#include <faceplate/ui_scale.hpp>
#include <faceplate/view_helpers.hpp>
#include <faceplate/widgets/footage_slider.hpp>
#include <guikit/button.hpp>
#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>

#include <algorithm>

namespace quarvent::editor {

namespace {

namespace theme = faceplate::theme;
using guikit::Length;

// Indexed by the number SelectModel carries and compared with the model parameter's index, so the
// order must stay in step with that parameter.
constexpr const char* k_model_names[] = {"Continental", "Compact"};

// A value too long for the panel (all seven Compact voice tabs down) is drawn smaller, down
// to the label's size, so that every name stays whole on one line.
constexpr float k_smallest_value_size = 11.0f;

}  // namespace

guikit::Element<EditorMessage> footage_strip_row(OrganParams& params, std::size_t first,
                                                 std::size_t end, guikit::Color cap_color) {
  guikit::Flex row = guikit::Flex::row().spacing(faceplate::scaled_8()).height(Length::fill());
  // Capping end at the slider count keeps the index in range: a request for 4 to 9 draws only
  // sliders 4 and 5 when there are six, and a first past the cap gives an empty row.
  for (std::size_t i = first; i < std::min(end, params.slider.size()); ++i) {
    faceplate::FootageSlider slider;
    slider.label = std::string(k_slider_labels[i]);
    slider.label_font = guikit::Font::geist();
    slider.text_size = 11.0f;
    slider.width = Length::fixed(40);
    slider.height = Length::fill();
    // The slider gets the parameter's address, not a copy of its value.
    slider.param = &params.slider[i].slider;
    slider.color = theme::ACCENT;
    slider.cap_color = cap_color;
    std::move(row).push(
        guikit::Element<faceplate::ParamMessage>(std::move(slider)).map(wrap_param_message));
  }
  return row;
}

guikit::Element<EditorMessage> model_switch_panel(const OrganParams& params, std::string_view title,
                                                  guikit::AnyElement content) {
  // An index other than 1 selects the first button, the rule organ_page_view also uses for its
  // layout, so the selected button and the panels agree.
  const std::uint8_t current = params.model.index() == 1 ? 1 : 0;
  guikit::Flex buttons = guikit::Flex::row().spacing(2);
  for (std::uint8_t model = 0; model < 2; ++model) {
    const bool selected = model == current;
    // The selected button keeps its on_press too, so SelectModel can arrive for the model that is
    // already current.
    std::move(buttons).push(
        guikit::button(guikit::text(k_model_names[model])
                           .text_size(11)
                           .line_height(guikit::LineHeight::relative_to_size(1.3f))
                           .font(guikit::Font::geist(selected ? guikit::Weight::Medium
                                                              : guikit::Weight::Normal)))
            .on_press(EditorMessage(message::SelectModel{model}))
            .height(Length::fixed(14))
            .padding({0, 8, 0, 8})
            .style(faceplate::tab_button_style(selected)));
  }
  // The height of 18 is the buttons' 14 plus the padding of 2 above and below; these numbers have
  // to change together.
  auto strip = guikit::container(std::move(buttons))
                   .padding(guikit::Padding::all(2))
                   .height(Length::fixed(18))
                   .style(faceplate::trough_style());
  return faceplate::titled_panel(title, std::move(strip), std::move(content))
      .width(Length::fill())
      .height(Length::fill());
}

guikit::Element<EditorMessage> labelled_value(std::string value, guikit::Font value_font,
                                              float value_size, std::string_view label,
                                              bool warning) {
  const auto line = guikit::LineHeight::relative_to_size(1.3f);
  // The label is copied into a std::string, so the caller's view only has to last for this call.
  return faceplate::padding_box(
      guikit::column(guikit::text(std::move(value))
                         .font(value_font)
                         .text_size(value_size)
                         .fit_width(k_smallest_value_size)
                         .line_height(line)
                         .color(warning ? theme::TEXT_DIM : theme::ACCENT),
                     guikit::text(std::string(label))
                         .text_size(11)
                         .line_height(line)
                         .color(warning ? theme::ACCENT : theme::TEXT_DIM))
          .spacing(2));
}

}  // namespace quarvent::editor
