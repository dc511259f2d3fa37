#pragma once
// The row above or below an effect's XY pad: the axis letter, a pick list of the effect's
// knobs for that axis and the driven knob's value. UI thread.

#include "faceplate/panels/panel_callables.hpp"

#include <plugkit/int_param.hpp>
#include <sigwork/params/fx/fx_knob.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace faceplate {

// One option of a pick list over an effect's knobs.
struct PickChoice {
  std::string_view label;   // the knob's label; static text
  std::uint64_t index = 0;  // the knob's position in the knob list

  std::string fmt() const { return std::string(label); }
  friend bool operator==(const PickChoice&, const PickChoice&) = default;
};

// Every knob of the list but the one at `left_out`, in list order.
std::vector<PickChoice> collect_other_options(std::span<const sigwork::FxKnob> knobs,
                                              std::size_t left_out);

// What every axis row of one panel shares.
struct AxisRowContext {
  std::span<const sigwork::FxKnob> knobs;
  const PanelCallables* calls = nullptr;
  guikit::Color accent;
};

// The row for the pad's axis parameter `axis` ("x" or "y"), whose knob is `current`; the
// other axis's knob `other` is not offered. `letter` is "X" or "Y".
guikit::AnyElement xy_axis_row(const AxisRowContext& context, plugkit::IntParam& axis,
                               std::size_t current, std::size_t other, std::string_view letter);

}  // namespace faceplate
