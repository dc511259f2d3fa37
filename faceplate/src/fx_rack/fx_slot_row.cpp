/*
 * Builds one row of the effect chain in its two forms: the resting row with grip, power toggle,
 * name, mix knob and mix value, and the lifted copy that follows the pointer. The resting row
 * sends Grab from its grip, Select from its body and EnterSlot or LeaveSlot as the pointer crosses
 * it; the controls send parameter messages, which are converted to rack messages here. Both forms
 * share row_box(), so they have the same height and padding.
 */
#include "faceplate/fx_rack/fx_slot_row.hpp"

#include "faceplate/container_styles.hpp"
#include "faceplate/fx_rack/fx_unit.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"
#include "faceplate/widgets/grip_dots.hpp"
#include "faceplate/widgets/knob.hpp"
#include "faceplate/widgets/power_toggle.hpp"

#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/mouse_area.hpp>
#include <guikit/space.hpp>

#include <string>

namespace faceplate {

namespace {

using guikit::Length;

// ParamMessage converts implicitly to the rack message; the named function gives map() something
// to call for the toggle and the knob.
FxRackMessage as_rack(ParamMessage m) {
  return m;
}

// The parameter formats its own value, so the resting and the lifted row show the same text for
// the same mix.
std::string mix_text(const plugkit::FloatParam& mix) {
  return mix.normalized_value_to_string(mix.normalized_value(), true);
}

std::string name_of(std::uint8_t kind) {
  return std::string(sigwork::display_name(static_cast<sigwork::EffectKind>(kind)));
}

// A grip box 30 high with the dots centred vertically.
guikit::Container grip(guikit::Color color) {
  return guikit::Container(GripDots(color))
      .height(Length::fixed(k_rack_row_height))
      .align_y(guikit::Alignment::Center);
}

guikit::Container row_box(guikit::AnyElement row) {
  return guikit::Container(std::move(row))
      .width(Length::fill())
      .height(Length::fixed(k_rack_row_height))
      .padding({0, 8, 0, 8})
      .align_y(guikit::Alignment::Center);
}

}  // namespace

guikit::Element<FxRackMessage> fx_slot_row(const FxRackState& state, std::uint64_t slot,
                                           std::uint8_t kind, sigwork::FxParams& fx) {
  // The dragged effect leaves an empty frame of the same height, so the other rows do not jump.
  // The frame still reports its slot: released there, the source and target positions match and
  // the chain stays as it is.
  if (kind == state.dragged) {
    return guikit::mouse_area(
               guikit::Container(guikit::Space(Length::fill(), Length::fixed(k_rack_row_height)))
                   .width(Length::fill())
                   .height(Length::fixed(k_rack_row_height))
                   .style(rack_frame_style(state.accent, false)))
        .on_enter(FxRackMessage(fx_rack::EnterSlot{slot}))
        .on_exit(FxRackMessage(fx_rack::LeaveSlot{slot}))
        .interaction(guikit::Interaction::Grabbing);
  }
  const FxUnit unit = fx_unit(fx, kind);
  const bool on = unit.on->value();
  // Only a row under the pointer during a drag gets the outline. The test for 255 matters, because
  // hovered_slot is also set by plain hovering.
  const bool target = state.hovered_slot == slot && state.dragged != 255 && state.dragged != kind;

  Knob mix;
  mix.param = *unit.mix;
  mix.diameter = 24.0f;
  mix.accent = state.accent;
  // An effect that is switched off keeps its knob in the row but disabled, and its name and value
  // are drawn in the hint colour.
  mix.disabled = !on;

  auto row =
      guikit::row(
          guikit::mouse_area(grip(theme::HINT))
              .on_press(FxRackMessage(fx_rack::Grab{kind}))
              .interaction(guikit::Interaction::Grab),
          guikit::Element<ParamMessage>(PowerToggle(*unit.on).color(state.accent)).map(as_rack),
          guikit::text(name_of(kind))
              .text_size(12)
              .color(on ? theme::TEXT : theme::HINT)
              .width(Length::fill()),
          guikit::Element<ParamMessage>(std::move(mix)).map(as_rack),
          guikit::text(mix_text(*unit.mix))
              .font(guikit::Font::mono())
              .text_size(11)
              .color(on ? theme::TEXT_MUTED : theme::HINT)
              .width(Length::fixed(36))
              .align_x(guikit::Alignment::End))
          .spacing(scaled_6())
          .align_items(guikit::Alignment::Center);
  return guikit::mouse_area(row_box(std::move(row))
                                .style(rack_row_style(state.accent, kind == state.shown, target)))
      .on_press(FxRackMessage(fx_rack::Select{kind}))
      .on_enter(FxRackMessage(fx_rack::EnterSlot{slot}))
      .on_exit(FxRackMessage(fx_rack::LeaveSlot{slot}))
      .interaction(guikit::Interaction::Pointer);
}

// A picture of the row without mouse areas, toggle or knob: it sends no messages, and the rows
// below decide which slot is hovered.
guikit::Element<FxRackMessage> fx_slot_row_dragged(const FxRackState& state, std::uint8_t kind,
                                                   sigwork::FxParams& fx) {
  const FxUnit unit = fx_unit(fx, kind);
  auto row = guikit::row(
                 grip(theme::TEXT_MUTED),
                 guikit::text(name_of(kind)).text_size(12).color(theme::TEXT).width(Length::fill()),
                 guikit::text(mix_text(*unit.mix))
                     .font(guikit::Font::mono())
                     .text_size(11)
                     .color(theme::TEXT_MUTED))
                 .spacing(scaled_6())
                 .align_items(guikit::Alignment::Center);
  return row_box(std::move(row)).style(rack_lift_style(state.accent));
}

}  // namespace faceplate
