#include "editor/quarvent_gui.hpp"

#include <faceplate/fx_rack/fx_rack_view.hpp>
#include <guikit/flex.hpp>

#include <any>

namespace quarvent::editor {

namespace {

// The panels publish editor messages without naming their type; this names it.
guikit::Element<EditorMessage> as_editor_element(guikit::AnyElement element) {
  return guikit::Element<EditorMessage>(
      guikit::make_map_widget(std::move(element), [](std::any&& m) { return std::move(m); }));
}

std::any param_as_editor(faceplate::ParamMessage m) {
  return wrap_param_message(m);
}

}  // namespace

guikit::Element<EditorMessage> QuarventGui::fx_page() const {
  faceplate::PanelCallables calls;
  calls.on_param = param_as_editor;
  // Until the modulation decorations join, effect knobs go out plain and no route drives
  // a graph.
  calls.wrap_knob = [](faceplate::Knob knob, std::uint8_t) {
    return faceplate::wrap_params(std::move(knob), param_as_editor);
  };
  calls.live_value = [](std::uint8_t) { return std::optional<float>(); };
  const faceplate::RackWrap on_rack = [](faceplate::FxRackMessage m) {
    return std::any(wrap_fx_rack_message(m));
  };
  return as_editor_element(guikit::Flex::column()
                               .push(faceplate::fx_rack_view(rack_, params().fx, on_rack, calls))
                               .spacing(3)
                               .width(guikit::Length::fill())
                               .height(guikit::Length::fill()));
}

}  // namespace quarvent::editor
