// The colours and alpha factor that the footage slider and the value bar paint with in
// each of their looks (normal, dimmed, disabled). Draw pass, UI thread.
#pragma once

#include <guikit/color.hpp>
#include <guikit/font.hpp>

#include <string>

namespace faceplate {

struct SliderLook {
  guikit::Color fill;
  guikit::Color primary;    // value text; `color` of the widget while dragging
  guikit::Color secondary;  // label
  float alpha = 1.0f;       // factor of the trough, cap and handle
};

SliderLook slider_look(guikit::Color color, bool dragging, bool dimmed, bool disabled);

// One line of a slider's text, vertically centred on its position and aligned on it
// horizontally as `align` says, line height 1.3.
guikit::Text slider_text(std::string content, guikit::Font font, float size, guikit::Size bounds,
                         guikit::Alignment align = guikit::Alignment::Center);

// The handle and the cap without a colour of their own: top and bottom of the raised face.
inline constexpr guikit::Color k_handle_top = guikit::Color::rgb8(0xA4, 0xAA, 0xB1);
inline constexpr guikit::Color k_handle_bottom = guikit::Color::rgb8(0x80, 0x86, 0x8E);
// Hot caps and handles are mixed this far towards white.
inline constexpr float k_hover_lift = 0.08f;

}  // namespace faceplate
