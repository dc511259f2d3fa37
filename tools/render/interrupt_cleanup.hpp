#pragma once
// Removes a half-written temporary when a signal ends the tool (Ctrl-C or Ctrl-\, a hang-up,
// a kill request, a timer, a CPU limit, a user or real-time signal, an abort or a fault), and
// ends the progress bar's line, then ends as that signal would. The first signal does it, on
// whichever thread it comes to; any that comes meanwhile, the same one again or another, waits
// for it to end the tool. One file at a time. Called from the main thread.

#include <csignal>
#include <string>

namespace render {

// From now on each of those signals runs the cleanup while it has its default action: one the
// caller ignores (under nohup, or a script's background job) stays ignored, and one a runtime
// handles (a sanitizer's fault report) stays its own.
void clean_up_on_interrupt();
// From now on an interrupt removes the file `name` in the open folder `folder`, which stays open
// until forget_on_interrupt(); relative to the folder, so that a path of any length is removed.
void remove_on_interrupt(int folder, const std::string& name);
// An interrupt removes nothing any more: the file was moved into place or removed.
void forget_on_interrupt();
// While `line_open`, an interrupt first ends the terminal line standard error is left in.
void end_line_on_interrupt(bool line_open);
// Returns at once unless a signal's cleanup is under way on another thread; then waits for it to
// end the tool, so that the main thread neither tells the file it removed as a failure of its
// own nor exits first.
void yield_to_interrupt();

// While one lives, those signals but the abort and the faults wait: a file made and then
// registered is never left between the two. They are held in the calling thread only, which is the
// whole process as long as the plug-in, whose threads would take them, is not loaded.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace render
