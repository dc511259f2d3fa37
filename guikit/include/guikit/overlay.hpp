// Overlays: layers a widget opens above the whole view (menus, tooltips). They are laid
// out against the window, receive events first and hide the pointer from the view
// below while it is over them. UI thread; valid until the next view rebuild.
#pragma once

#include "guikit/widget.hpp"

namespace guikit {

class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual Node layout(Size window) = 0;
  virtual void draw(Renderer& renderer, const DrawStyle& style, Layout layout,
                    Cursor cursor) const = 0;
  virtual void update(const Event& event, Layout layout, Cursor cursor, Shell& shell) {
    (void)event, (void)layout, (void)cursor, (void)shell;
  }
  virtual Interaction mouse_interaction(Layout layout, Cursor cursor) const {
    (void)layout, (void)cursor;
    return Interaction::None;
  }
  // Whether the pointer is over the overlay, hiding it from the view below.
  virtual bool is_over(Layout layout, Cursor cursor) const {
    return cursor.is_over(layout.bounds());
  }
};

// Several overlays stacked in order (later ones on top).
std::unique_ptr<Overlay> group_overlays(std::vector<std::unique_ptr<Overlay>> overlays);

}  // namespace guikit
