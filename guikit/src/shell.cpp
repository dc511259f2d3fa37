/*
 * Collects what widgets ask for while handling an event, and joins the requests of two shells.
 */
#include "guikit/shell.hpp"

namespace guikit {

void Shell::request_redraw_at(Instant at) {
  // Only the earliest time is kept; a widget still waiting for a later one has to ask again when
  // that redraw comes.
  if (!redraw_at_ || at < *redraw_at_) redraw_at_ = at;
}

void Shell::merge(const Shell& other) {
  captured_ = captured_ || other.captured_;
  redraw_now_ = redraw_now_ || other.redraw_now_;
  keyboard_focus_ = keyboard_focus_ || other.keyboard_focus_;
  if (other.redraw_at_) request_redraw_at(*other.redraw_at_);
  redraw_areas_.insert(redraw_areas_.end(), other.redraw_areas_.begin(), other.redraw_areas_.end());
}

void Shell::offset_redraw_areas(std::size_t from, Vector by, const Rectangle& clip) {
  // Areas before `from` are already in the caller's coordinates.
  for (std::size_t i = from; i < redraw_areas_.size(); ++i)
    redraw_areas_[i] = redraw_areas_[i].translate(by).intersection(clip);
}

}  // namespace guikit
