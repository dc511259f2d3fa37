/*
 * Gives panel controls a common look and routes their messages to the caller's handlers.
 */
#include "faceplate/panels/panel_callables.hpp"

namespace faceplate {

guikit::AnyElement wrap_params(guikit::AnyElement element, const ParamWrap& on_param) {
  // on_param is copied into the callback, which outlives this call. any_cast throws
  // std::bad_any_cast on another type, so a wrapped element may emit only ParamMessage.
  return guikit::AnyElement(guikit::make_map_widget(std::move(element), [on_param](std::any&& m) {
    return on_param(std::any_cast<ParamMessage>(m));
  }));
}

Knob panel_knob(plugkit::ParamRef param, std::string_view label) {
  Knob knob;
  knob.param = param;
  knob.label = label;
  knob.label_font = guikit::Font::geist();
  knob.text_size = 11.0f;
  knob.diameter = 36.0f;
  knob.accent = theme::ACCENT;
  return knob;
}

guikit::AnyElement panel_knob_element(const PanelCallables& calls, plugkit::FloatParam& param,
                                      std::string_view label, std::uint8_t slot) {
  Knob knob = panel_knob(param, label);
  // wrap_knob receives the bare knob and takes the place of wrap_params here.
  if (slot != 255) return calls.wrap_knob(std::move(knob), slot);
  return wrap_params(std::move(knob), calls.on_param);
}

std::uint8_t shown_option(int value, std::size_t count) {
  // Value 3 with count 3 gives 0; the sign is tested before the cast, which would turn a negative
  // value into a huge one.
  return value >= 0 && static_cast<std::size_t>(value) < count ? static_cast<std::uint8_t>(value)
                                                               : 0;
}

// Index 0 and anything above 12 count as free running.
bool is_synced(int sync_index) {
  return sync_index >= 1 && sync_index <= 12;
}

}  // namespace faceplate
