#pragma once
// Removes a half-written temporary when the tool is stopped by Ctrl-C, a hang-up
// or a kill request, then ends as that signal would. One file at a time. Main thread.

#include <string>

namespace render {

// From now on an interrupt removes the file `name` in the open folder `folder`, which stays open
// until forget_on_interrupt(); relative to the folder, so that a path of any length is removed.
void remove_on_interrupt(int folder, const std::string& name);
// An interrupt removes nothing any more: the file was moved into place or removed.
void forget_on_interrupt();

}  // namespace render
