/*
 * Lays out one axis line: its letter, a pick list of knobs and the chosen knob's current value.
 * The knob held by the other axis is left out of the list, and a pick writes the knob's index into
 * the axis parameter.
 */
#include "faceplate/panels/xy_axis_row.hpp"

#include "faceplate/pick_list_styles.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"

#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/space.hpp>

#include <any>

namespace faceplate {

std::vector<PickChoice> collect_other_options(std::span<const sigwork::FxKnob> knobs,
                                              std::size_t left_out) {
  std::vector<PickChoice> options;
  options.reserve(knobs.size());
  for (std::size_t i = 0; i < knobs.size(); ++i) {
    // The stored index is the place in the full knob list, not in options: leaving out index 1 of
    // three knobs gives indices 0 and 2.
    if (i != left_out) options.push_back({knobs[i].label, i});
  }
  return options;
}

guikit::AnyElement xy_axis_row(const AxisRowContext& context, plugkit::IntParam& axis,
                               std::size_t current, std::size_t other, std::string_view letter) {
  const std::vector<PickChoice> options = collect_other_options(context.knobs, other);
  const sigwork::FxKnob& knob = context.knobs[current];

  double readout = knob.param->normalized_value();
  // A mod_slot of 255 skips the live lookup; then, or when live_value gives nothing, the readout
  // stays at the parameter's own value.
  if (knob.mod_slot != 255) {
    if (const std::optional<float> live = context.calls->live_value(knob.mod_slot)) readout = *live;
  }

  std::vector<std::string> labels;
  std::vector<std::any> messages;
  std::optional<std::size_t> selected;
  for (const PickChoice& choice : options) {
    // The selection counts in the shortened list: with other 0 and current 2, selected is 1. If
    // current equals other, nothing is selected.
    if (choice.index == current) selected = labels.size();
    labels.push_back(choice.fmt());
    const auto value = static_cast<int>(choice.index);
    messages.push_back(context.calls->on_param(
        ParamMessage::set_once(axis, static_cast<float>(axis.preview_normalized(value)))));
  }
  const guikit::Color a = context.accent;
  auto pick = styled_pick_list(std::move(labels), selected, std::move(messages), 112, a);

  return guikit::row(
             guikit::text(std::string(letter)).font(guikit::Font::mono()).text_size(11).color(a),
             std::move(pick), guikit::Space::with_width(guikit::Length::fill()),
             guikit::text(knob.param->normalized_value_to_string(readout, true))
                 .font(guikit::Font::mono())
                 .text_size(11)
                 .color(theme::TEXT))
      .spacing(scaled_6())
      .align_items(guikit::Alignment::Center);
}

}  // namespace faceplate
