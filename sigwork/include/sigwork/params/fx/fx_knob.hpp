#pragma once
// One knob of an effect panel: its label, the float parameter it edits and the
// modulation slot behind it. Editor thread.

#include <plugkit/float_param.hpp>

#include <cstdint>
#include <string_view>

namespace sigwork {

struct FxKnob {
  std::string_view label;                // static text
  plugkit::FloatParam* param = nullptr;  // never null in a knob list; owned by FxParams
  std::uint8_t mod_slot = 255;           // 0..22 for a modulation destination, else 255
};

}  // namespace sigwork
