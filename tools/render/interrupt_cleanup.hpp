#pragma once
// Removes a half-written temporary when the tool is stopped by Ctrl-C, a hang-up
// or a kill request, and ends the progress bar's line, then ends as that signal
// would. One file at a time. Main thread.

#include <string>

namespace render {

// From now on each of those signals runs the cleanup, except one the caller ignores (under
// nohup, or a script's background job), which stays ignored.
void clean_up_on_interrupt();
// From now on an interrupt removes `path` (kept as it is when the path is too long to hold).
void remove_on_interrupt(const std::string& path);
// An interrupt removes nothing any more: the file was moved into place or removed.
void forget_on_interrupt();
// While `line_open`, an interrupt first ends the terminal line standard error is left in.
void end_line_on_interrupt(bool line_open);

}  // namespace render
