// Fonts and one-line texts: the embedded faces picked by family and weight, text boxes
// with size, line height and alignment, and their measurement. UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "guikit/geometry.hpp"
#include "guikit/layout.hpp"

namespace guikit {

enum class Family : std::uint8_t {
  Geist,      // "Geist": the default family
  GeistMono,  // "Geist Mono"
  Phosphor,   // "Phosphor" icons (for example U+E1CA copy, U+E198 clipboard)
  Icons,      // guikit's own icons: U+E800 is the down arrow of pick lists
};

enum class Weight : std::uint16_t { Normal = 400, Medium = 500, Semibold = 600, Bold = 700 };

// A family and weight; the text system takes the embedded face of that family whose
// weight is nearest (Geist: 400, 500, 600; Geist Mono: 400, 500; Phosphor: 400).
struct Font {
  Family family = Family::Geist;
  Weight weight = Weight::Normal;
  static constexpr Font geist(Weight w = Weight::Normal) { return {Family::Geist, w}; }
  static constexpr Font mono(Weight w = Weight::Normal) { return {Family::GeistMono, w}; }
  static constexpr Font phosphor() { return {Family::Phosphor, Weight::Normal}; }
  static constexpr Font icons() { return {Family::Icons, Weight::Normal}; }
  friend constexpr bool operator==(Font, Font) = default;
};

// The glyph that pick lists and the preset bar draw as their drop-down handle.
inline constexpr char32_t k_arrow_down_glyph = 0xE800;

// Line height relative to the text size (1.3 means 1.3 x size) or in pixels.
struct LineHeight {
  bool relative = true;
  float value = 1.3f;
  static LineHeight relative_to_size(float factor) { return {true, factor}; }
  static LineHeight absolute(float pixels) { return {false, pixels}; }
  float to_pixels(float text_size) const { return relative ? value * text_size : value; }
};

// A text to measure or draw: lines separated by '\n', never wrapped. The box is `bounds`;
// alignment tells where the drawing position sits: at the box's left, centre or right,
// and its top, centre or bottom.
struct Text {
  std::string content;
  Size bounds{k_unbounded, k_unbounded};
  float size = 16.0f;
  LineHeight line_height;
  Font font;
  Alignment align_x = Alignment::Start;
  Alignment align_y = Alignment::Start;
};

// The shaped size of a text: width of its widest line, height = lines x line height.
Size measure_text(const std::string& content, Font font, float size, LineHeight line_height);

// Whether the face chosen for `font` has a glyph for the code point.
bool font_has_glyph(Font font, char32_t code_point);

// Byte length of the embedded face chosen for `font` (0 for the Icons family).
std::size_t font_file_size(Font font);

}  // namespace guikit
