// The fixed palette of the widgets, styles and views, and the organ page's own colours.
// Plain constants, any thread.
#pragma once

#include "guikit/color.hpp"

namespace faceplate {

namespace theme {

using guikit::Color;

inline constexpr Color ACCENT = Color::rgb8(0xFF, 0x8A, 0x3D);
inline constexpr Color TEXT = Color::rgb8(0xE9, 0xEB, 0xEE);
inline constexpr Color TEXT_MUTED = Color::rgb8(0x9A, 0xA0, 0xA8);
inline constexpr Color TEXT_DIM = Color::rgb8(0x7E, 0x84, 0x8C);
inline constexpr Color HINT = Color::rgb8(0x5A, 0x60, 0x68);
inline constexpr Color LAMP_OFF = Color::rgb8(0x3A, 0x3F, 0x46);
inline constexpr Color FIELD_BG = Color::rgb8(0x26, 0x2A, 0x30);
inline constexpr Color MENU_SELECTED = Color::rgb8(0x24, 0x28, 0x2D);
inline constexpr Color SURFACE = Color::rgb8(0x1C, 0x1F, 0x23);
inline constexpr Color FACE_LOW = Color::rgb8(0x1B, 0x1E, 0x22);
inline constexpr Color MENU_BG = Color::rgb8(0x15, 0x17, 0x1A);
inline constexpr Color HEADER_BG = Color::rgb8(0x11, 0x13, 0x16);
inline constexpr Color TROUGH = Color::rgb8(0x0E, 0x0F, 0x11);
inline constexpr Color PANEL_BG = Color::rgb8(0x0A, 0x0B, 0x0D);
inline constexpr Color WELL_BG = Color::rgb8(0x05, 0x05, 0x06);

}  // namespace theme

// The hairline under panel headers and the rim of the idle rack frame: one blue step
// above PANEL_BG.
inline constexpr guikit::Color k_panel_rim = guikit::Color::rgb8(0x0A, 0x0B, 0x0C);

// Organ page colours: key caps, the booster and the strings voice.
inline constexpr guikit::Color CAP_IVORY{0.93f, 0.92f, 0.89f, 1.0f};
inline constexpr guikit::Color CAP_RED{0.72f, 0.22f, 0.18f, 1.0f};
inline constexpr guikit::Color BOOSTER_GREEN{0.3f, 0.62f, 0.38f, 1.0f};
inline constexpr guikit::Color STRINGS_GOLD{0.95f, 0.76f, 0.3f, 1.0f};

}  // namespace faceplate
