/*
 * Turns a list of model names into a pick list for an enum parameter, with a caption under it;
 * choosing an entry sends the message prepared for it when the view was built.
 */
#include "faceplate/panels/type_selector.hpp"

#include "faceplate/pick_list_styles.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"

#include <guikit/flex.hpp>
#include <guikit/label.hpp>

#include <any>
#include <string>
#include <vector>

namespace faceplate {

guikit::AnyElement type_selector(const PanelCallables& calls, plugkit::EnumParam& type,
                                 std::span<const std::string_view> names, guikit::Color accent) {
  std::vector<std::string> labels;
  std::vector<std::any> messages;
  // Labels and messages must stay parallel: entry i sets enum index i, so names has to follow the
  // order of the parameter's variants.
  for (std::size_t i = 0; i < names.size(); ++i) {
    labels.emplace_back(names[i]);
    messages.push_back(calls.on_param(ParamMessage::set_once(
        type, static_cast<float>(type.preview_normalized(static_cast<int>(i))))));
  }
  auto pick = styled_pick_list(std::move(labels), shown_option(type.index(), names.size()),
                               std::move(messages), 104, accent);
  return guikit::column(std::move(pick), guikit::text("Model").text_size(11).color(theme::TEXT_DIM))
      .spacing(scaled_4())
      .align_items(guikit::Alignment::Center);
}

}  // namespace faceplate
