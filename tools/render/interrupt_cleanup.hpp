#pragma once
// Removes a half-written temporary when the tool is stopped by Ctrl-C, a hang-up
// or a kill request, then ends as that signal would. One file at a time. Main thread.

#include <string>

namespace render {

// From now on an interrupt removes `path` (kept as it is when the path is too long to hold).
void remove_on_interrupt(const std::string& path);
// An interrupt removes nothing any more: the file was moved into place or removed.
void forget_on_interrupt();

}  // namespace render
