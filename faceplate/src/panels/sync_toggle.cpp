/*
 * Builds a button that sends one complete parameter change on press, moving between index 0 and
 * the quarter-note division, and sets it in a trough-styled container.
 */
#include "faceplate/panels/sync_toggle.hpp"

#include "faceplate/button_styles.hpp"
#include "faceplate/container_styles.hpp"
#include "faceplate/panels/panel_callables.hpp"
#include "faceplate/theme.hpp"

#include <guikit/button.hpp>
#include <guikit/container.hpp>
#include <guikit/label.hpp>

namespace faceplate {

guikit::Element<ParamMessage> sync_toggle(plugkit::EnumParam& sync) {
  const bool synced = is_synced(sync.index());
  // The target is fixed when the view is built. Leaving sync forgets the division: a synced index
  // goes to 0, and syncing again picks the quarter note.
  const int next = synced ? 0 : k_quarter_note;
  auto button = guikit::Button(guikit::text("Sync").font(guikit::Font::mono()).text_size(9.5f))
                    .padding({2, 4, 2, 4})
                    .style(sync_button_style(theme::ACCENT, synced))
                    .on_press(ParamMessage::set_once(
                        sync, static_cast<float>(sync.preview_normalized(next))));
  return guikit::Container(std::move(button))
      .padding(guikit::Padding::all(2))
      .style(trough_style());
}

}  // namespace faceplate
