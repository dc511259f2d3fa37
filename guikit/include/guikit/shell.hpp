// The shell a widget handles an event with: the event's message list, the capture
// flag, redraw requests and the platform services. UI thread, during one dispatch.
#pragma once

#include <any>
#include <optional>
#include <vector>

#include "guikit/event.hpp"
#include "guikit/platform.hpp"

namespace guikit {

class Shell {
 public:
  Shell(std::vector<std::any>& messages, const Platform& platform, Instant now)
      : messages_(&messages), platform_(&platform), now_(now) {}

  // Appends a message to the event's list; the application's update sees it after the
  // event has been handled by every widget.
  template <class M>
  void publish(M message) {
    messages_->emplace_back(std::move(message));
  }
  void publish_any(std::any message) { messages_->push_back(std::move(message)); }

  void capture_event() { captured_ = true; }
  bool is_event_captured() const { return captured_; }

  // Asks for a frame in which anything may have changed.
  void request_redraw() { redraw_now_ = true; }
  // Asks for a frame in which only what is drawn inside `area` (window logical pixels, as
  // drawn) differs from the last one: data read while drawing moved there, nothing else did.
  void request_redraw_of(const Rectangle& area) { redraw_areas_.push_back(area); }
  // Moves the areas requested from the `from`-th on by `by` and cuts them to `clip` (used by
  // containers that draw their content translated).
  void offset_redraw_areas(std::size_t from, Vector by, const Rectangle& clip);
  // Asks for a frame at `at` (sooner requests win); widgets then see RedrawRequested.
  void request_redraw_at(Instant at);
  // The window should take the keyboard focus (a text input was focused).
  void request_keyboard_focus() { keyboard_focus_ = true; }

  Instant now() const { return now_; }
  Clipboard* clipboard() const { return platform_->clipboard; }
  CursorControl* cursor() const { return platform_->cursor; }
  const Platform& platform() const { return *platform_; }

  bool redraw_requested() const { return redraw_now_; }
  const std::vector<Rectangle>& redraw_areas() const { return redraw_areas_; }
  std::optional<Instant> redraw_at() const { return redraw_at_; }
  bool keyboard_focus_requested() const { return keyboard_focus_; }
  std::vector<std::any>& messages() { return *messages_; }
  // Takes over another shell's flags (used by wrappers that run children on a sub-shell).
  void merge(const Shell& other);

 private:
  std::vector<std::any>* messages_;
  const Platform* platform_;
  Instant now_;
  bool captured_ = false;
  bool redraw_now_ = false;
  bool keyboard_focus_ = false;
  std::optional<Instant> redraw_at_;
  std::vector<Rectangle> redraw_areas_;
};

}  // namespace guikit
