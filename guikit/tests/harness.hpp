// Test harness: a runtime with in-memory platform services, a hand-driven clock and
// helpers that script pointer and keyboard input and draw frames offscreen.
#pragma once

#include <string>

#include "guikit/renderer.hpp"
#include "guikit/runtime.hpp"

namespace guikit::testing {

class ManualClock final : public Clock {
 public:
  Instant now() const override { return t; }
  void advance(std::chrono::milliseconds d) { t += d; }
  Instant t = Instant{} + std::chrono::hours(1);
};

template <class M>
class Harness {
 public:
  Harness(Program<M>& program, Size window = {400, 300})
      : platform_{&clipboard, &cursor_control, &clock}, runtime(program, window, platform_) {}

  void move(float x, float y) { runtime.dispatch(Event::cursor_moved({x, y})); }
  void press() { runtime.dispatch(Event::button_pressed()); }
  void release() { runtime.dispatch(Event::button_released()); }
  void click(float x, float y) {
    move(x, y);
    press();
    release();
  }
  void key(NamedKey k, Modifiers m = {}) {
    runtime.dispatch(Event::key_pressed(Key::named_key(k), PhysicalKey::Unidentified, "", m));
  }
  // A character key with its typed text (none while Ctrl is held).
  void key(const std::string& c, Modifiers m = {}) {
    runtime.dispatch(
        Event::key_pressed(Key::character_key(c), PhysicalKey::Unidentified, m.ctrl() ? "" : c, m));
  }
  void type(const std::string& text) {
    for (char c : text) key(std::string(1, c));
  }
  void wheel(float lines) { runtime.dispatch(Event::wheel({ScrollDelta::Unit::Lines, 0, lines})); }
  Image render(float scale = 1.0f) {
    return render_offscreen(runtime.window_size(), scale,
                            [&](Renderer& r) { runtime.draw(r, clock.now()); });
  }

  MemoryClipboard clipboard;
  CountingCursor cursor_control;
  ManualClock clock;

 private:
  Platform platform_;

 public:
  Runtime<M> runtime;
};

inline constexpr Modifiers k_ctrl{Modifiers::k_ctrl};
inline constexpr Modifiers k_shift{Modifiers::k_shift};

}  // namespace guikit::testing
