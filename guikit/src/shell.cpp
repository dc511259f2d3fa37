#include "guikit/shell.hpp"

namespace guikit {

void Shell::request_redraw_at(Instant at) {
  if (!redraw_at_ || at < *redraw_at_) redraw_at_ = at;
}

void Shell::merge(const Shell& other) {
  captured_ = captured_ || other.captured_;
  redraw_now_ = redraw_now_ || other.redraw_now_;
  keyboard_focus_ = keyboard_focus_ || other.keyboard_focus_;
  if (other.redraw_at_) request_redraw_at(*other.redraw_at_);
}

}  // namespace guikit
