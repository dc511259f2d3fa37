// Keeps the promise that every Begin a control publishes gets its End, also when the
// control's tree state is destroyed in mid-drag (the window closes, or a view rebuild drops
// the state because the layout changed). A control's state holds one guard per open
// gesture; a guard destroyed while open hands its parameter to the calling thread's list of
// abandoned gestures, which the editor ends at its next update and when it closes. UI thread.
#pragma once

#include <plugkit/gui_context.hpp>
#include <plugkit/param_ref.hpp>

#include <optional>
#include <vector>

namespace faceplate {

class GestureGuard {
 public:
  GestureGuard() = default;
  GestureGuard(GestureGuard&& other) noexcept;
  GestureGuard& operator=(GestureGuard&& other) noexcept;
  GestureGuard(const GestureGuard&) = delete;
  GestureGuard& operator=(const GestureGuard&) = delete;
  ~GestureGuard();

  // Call as Begin is published: the gesture on `param` is open. A gesture still open on
  // another parameter is abandoned.
  void open(plugkit::ParamRef param);
  // Call as End is published.
  void close() { param_.reset(); }
  bool is_open() const { return param_.has_value(); }

 private:
  void abandon();
  std::optional<plugkit::ParamRef> param_;
};

// The parameters of the gestures abandoned since the last call, in order; empties the list.
std::vector<plugkit::ParamRef> take_abandoned_gestures();

// Ends, through the context, every gesture whose control went away while it was open, in
// the order they were abandoned, and empties the list.
void end_abandoned_gestures(plugkit::GuiContext& context);

}  // namespace faceplate
