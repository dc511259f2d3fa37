/*
 * Pairs a rate knob with a sync toggle in one row, choosing at build time which parameter the knob
 * edits.
 */
#include "faceplate/panels/rate_control.hpp"

#include "faceplate/panels/sync_toggle.hpp"

#include <guikit/flex.hpp>
#include <guikit/space.hpp>

namespace faceplate {

guikit::AnyElement rate_control(const PanelCallables& calls, plugkit::FloatParam& rate,
                                plugkit::EnumParam& sync, std::string_view label,
                                std::uint8_t slot) {
  // When synced, the knob turns the sync parameter and has no modulation slot; when free, it turns
  // rate and uses slot. The toggle is bound to sync in both cases.
  guikit::AnyElement knob = is_synced(sync.index())
                                ? wrap_params(panel_knob(sync, label), calls.on_param)
                                : panel_knob_element(calls, rate, label, slot);
  // The toggle sits 7 pixels below the knob's top.
  auto toggle = guikit::column(guikit::Space(guikit::Length::shrink(), guikit::Length::fixed(7)),
                               wrap_params(sync_toggle(sync), calls.on_param))
                    .spacing(0);
  return guikit::row(std::move(knob), std::move(toggle)).spacing(2);
}

}  // namespace faceplate
