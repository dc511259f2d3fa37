#include "faceplate/text_paint.hpp"

#include <cstddef>
#include <cstdint>

#include "faceplate/theme.hpp"
#include "sigwork/presets/unicode_text.hpp"

namespace faceplate {

namespace {

// The layout box of a label is this wide; its height is 1.4 x size.
constexpr float k_label_box_width = 400.0f;

// Characters of UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

float estimate_text_width(std::string_view text, float size) {
  return size * static_cast<float>(character_count(text)) * 0.6f;
}

void draw_text_label(guikit::Renderer& renderer, std::string_view text, guikit::Font font,
                     float size, float x, float y, guikit::Alignment align_x, guikit::Color color,
                     const guikit::Rectangle& clip) {
  guikit::Text layout;
  layout.content = std::string(text);
  layout.bounds = {k_label_box_width, 1.4f * size};
  layout.size = size;
  layout.line_height = guikit::LineHeight::relative_to_size(1.3f);
  layout.font = font;
  layout.align_x = align_x;
  layout.align_y = guikit::Alignment::Center;
  renderer.fill_text(layout, {x, y}, color, clip);
}

guikit::Label panel_title_text(std::string_view title) {
  return guikit::text(sigwork::to_upper_case(title))
      .font(guikit::Font::mono(guikit::Weight::Medium))
      .text_size(10.5f)
      .line_height(guikit::LineHeight::relative_to_size(1.3f))
      .color(theme::TEXT);
}

}  // namespace faceplate
