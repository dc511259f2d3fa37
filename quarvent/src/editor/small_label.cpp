/*
 * Wraps a text of size 11 in a padded container that takes its text colour and card look from
 * faceplate's theme.
 */
#include "editor/small_label.hpp"

#include <faceplate/container_styles.hpp>
#include <faceplate/theme.hpp>
#include <guikit/label.hpp>

namespace quarvent::editor {

guikit::Container small_label(const std::string& text) {
  return guikit::Container(guikit::text(text).text_size(11).color(faceplate::theme::TEXT))
      .padding({4, 8, 4, 8})
      .style(faceplate::card_style());
}

}  // namespace quarvent::editor
