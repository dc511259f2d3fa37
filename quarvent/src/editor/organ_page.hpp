#pragma once
// The organ page: the model panel with its status line (the Continental's footage
// sliders or the Compact's voice and booster tabs), the Vibrato, Octave and Output panels
// below it and the Tone panel with its curves on the right. Rebuilt from the parameter
// values at every view; keeps nothing. Editor (UI) thread.

#include "editor/editor_message.hpp"

#include <guikit/widget.hpp>
#include <quarvent/params/organ_params.hpp>

#include <array>
#include <string>
#include <string_view>

namespace quarvent::editor {

// The status line of the model panel: the value, the label under it, and whether the
// label warns (the two colours then swap).
struct OrganStatus {
  std::string value;
  std::string_view label;
  bool warning = false;
  friend bool operator==(const OrganStatus&, const OrganStatus&) = default;
};

// A footage slider's level as a digit: rounded (halves away from zero), clamped to 0..8;
// NaN shows 0.
char footage_digit(float slider);

// The six footage digits ("8 8 8 0 · 0 8"); warns when both ~ and M are down (not above 0).
OrganStatus continental_status(const std::array<float, 6>& sliders);
// The voice tabs down, or with MTB On the booster footages down; warns when nothing in the
// treble can sound.
OrganStatus compact_status(const std::array<bool, 7>& tabs, const std::array<bool, 5>& booster);

// The page in the layout of the current "model" (1 the Compact, anything else the
// Continental). Its controls' gestures arrive as Param, the model buttons as SelectModel.
guikit::Element<EditorMessage> organ_page_view(OrganParams& params);

}  // namespace quarvent::editor
