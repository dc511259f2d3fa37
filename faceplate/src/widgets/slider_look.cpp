/*
 * Picks slider colours by state and builds the text record for a slider's line: disabled is tested
 * before dimmed, so it wins when both are set, and unlike dimmed it drops the widget's own colour
 * from the fill.
 */
#include "slider_look.hpp"

#include "faceplate/theme.hpp"

namespace faceplate {

SliderLook slider_look(guikit::Color color, bool dragging, bool dimmed, bool disabled) {
  if (disabled) return {theme::LAMP_OFF, theme::HINT, theme::HINT, 0.4f};
  if (dimmed) return {color.with_alpha(0.35f), theme::HINT, theme::HINT, 0.4f};
  return {color, dragging ? color : theme::TEXT, theme::TEXT_MUTED, 1.0f};
}

guikit::Text slider_text(std::string content, guikit::Font font, float size, guikit::Size bounds,
                         guikit::Alignment align) {
  guikit::Text text;
  text.content = std::move(content);
  text.font = font;
  text.size = size;
  text.line_height = guikit::LineHeight::relative_to_size(1.3f);
  text.bounds = bounds;
  text.align_x = align;
  text.align_y = guikit::Alignment::Center;
  return text;
}

}  // namespace faceplate
