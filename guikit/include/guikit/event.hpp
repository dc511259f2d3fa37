// Input and window events as the runtime hands them to widgets and subscriptions,
// the pointer position and keyboard modifiers. Built by the window host on the UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "guikit/geometry.hpp"

namespace guikit {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

// Modifier bits as 32-bit set.
struct Modifiers {
  static constexpr std::uint32_t k_shift = 1u << 2;
  static constexpr std::uint32_t k_ctrl = 1u << 5;
  static constexpr std::uint32_t k_alt = 1u << 8;
  static constexpr std::uint32_t k_logo = 1u << 11;

  std::uint32_t bits = 0;
  bool shift() const { return (bits & k_shift) != 0; }
  bool ctrl() const { return (bits & k_ctrl) != 0; }
  bool alt() const { return (bits & k_alt) != 0; }
  bool logo() const { return (bits & k_logo) != 0; }
  friend bool operator==(Modifiers, Modifiers) = default;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Other };

// Keys that produce no character (logical keys).
enum class NamedKey : std::uint8_t {
  None,  // the key is a character key: see Key::character
  Enter,
  Escape,
  Backspace,
  Delete,
  Tab,
  Space,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Shift,
  Control,
  Alt,
  Super,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Other,
};

// The logical key: what the key means under the current keyboard layout.
struct Key {
  NamedKey named = NamedKey::None;
  std::string character;  // UTF-8, unshifted, for character keys
  static Key named_key(NamedKey k) { return {k, {}}; }
  static Key character_key(std::string c) { return {NamedKey::None, std::move(c)}; }
  bool is(NamedKey k) const { return named == k; }
  bool is_character(std::string_view c) const { return named == NamedKey::None && character == c; }
};

// The physical key: the position on the keyboard, named after its US-layout legend,
// independent of layout and of the character typed.
enum class PhysicalKey : std::uint8_t {
  Unidentified,
  KeyA,
  KeyB,
  KeyC,
  KeyD,
  KeyE,
  KeyF,
  KeyG,
  KeyH,
  KeyI,
  KeyJ,
  KeyK,
  KeyL,
  KeyM,
  KeyN,
  KeyO,
  KeyP,
  KeyQ,
  KeyR,
  KeyS,
  KeyT,
  KeyU,
  KeyV,
  KeyW,
  KeyX,
  KeyY,
  KeyZ,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Semicolon,
  Quote,
  Comma,
  Period,
  Slash,
  Backslash,
  BracketLeft,
  BracketRight,
  Minus,
  Equal,
  Backquote,
  Space,
  Enter,
  Escape,
  Backspace,
  Tab,
  Delete,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  Home,
  End,
  PageUp,
  PageDown,
  ShiftLeft,
  ShiftRight,
  ControlLeft,
  ControlRight,
  AltLeft,
  AltRight,
};

// Mouse-wheel movement: in lines (one notch is 1) or in pixels; positive y scrolls up
// (moves the content down), positive x scrolls left.
struct ScrollDelta {
  enum class Unit : std::uint8_t { Lines, Pixels };
  Unit unit = Unit::Lines;
  float x = 0.0f;
  float y = 0.0f;
};

enum class EventKind : std::uint8_t {
  CursorMoved,  // position
  CursorEntered,
  CursorLeft,
  ButtonPressed,     // button (touch arrives as the left button)
  ButtonReleased,    // button
  WheelScrolled,     // scroll
  FingerPressed,     // finger, position (window logical pixels)
  FingerMoved,       // finger, position
  FingerLifted,      // finger, position
  FingerLost,        // finger, position: the touch was cancelled
  KeyPressed,        // key, physical_key, text, modifiers, repeat
  KeyReleased,       // key, physical_key, modifiers
  ModifiersChanged,  // modifiers
  WindowMoved,       // position (the frame timer's refresh event is a move to (0, 0))
  WindowResized,     // size, logical pixels
  WindowFocused,
  WindowUnfocused,
  RedrawRequested,  // sent before a frame is drawn; time is its instant
};

// Identifies one finger for the length of its touch.
using FingerId = std::uint64_t;

struct Event {
  EventKind kind = EventKind::CursorMoved;
  Point position;
  FingerId finger = 0;
  MouseButton button = MouseButton::Left;
  ScrollDelta scroll;
  Key key;
  PhysicalKey physical_key = PhysicalKey::Unidentified;
  std::string text;  // UTF-8 typed by a key press, empty for none
  Modifiers modifiers;
  bool repeat = false;
  Size size;
  Instant time{};

  static Event simple(EventKind k) {
    Event e;
    e.kind = k;
    return e;
  }
  static Event cursor_moved(Point p) {
    Event e = simple(EventKind::CursorMoved);
    e.position = p;
    return e;
  }
  static Event button_pressed(MouseButton b = MouseButton::Left) {
    Event e = simple(EventKind::ButtonPressed);
    e.button = b;
    return e;
  }
  static Event button_released(MouseButton b = MouseButton::Left) {
    Event e = simple(EventKind::ButtonReleased);
    e.button = b;
    return e;
  }
  // Touch events (the X11 host never sends them; tests and other platforms do).
  static Event finger_pressed(FingerId id, Point p) {
    return touch(EventKind::FingerPressed, id, p);
  }
  static Event finger_moved(FingerId id, Point p) { return touch(EventKind::FingerMoved, id, p); }
  static Event finger_lifted(FingerId id, Point p) { return touch(EventKind::FingerLifted, id, p); }
  static Event finger_lost(FingerId id, Point p) { return touch(EventKind::FingerLost, id, p); }
  static Event wheel(ScrollDelta d) {
    Event e = simple(EventKind::WheelScrolled);
    e.scroll = d;
    return e;
  }
  static Event key_pressed(Key k, PhysicalKey p, std::string text, Modifiers m,
                           bool repeat = false) {
    Event e = simple(EventKind::KeyPressed);
    e.key = std::move(k);
    e.physical_key = p;
    e.text = std::move(text);
    e.modifiers = m;
    e.repeat = repeat;
    return e;
  }
  static Event key_released(Key k, PhysicalKey p, Modifiers m) {
    Event e = simple(EventKind::KeyReleased);
    e.key = std::move(k);
    e.physical_key = p;
    e.modifiers = m;
    return e;
  }
  static Event modifiers_changed(Modifiers m) {
    Event e = simple(EventKind::ModifiersChanged);
    e.modifiers = m;
    return e;
  }
  static Event window_moved(Point p) {
    Event e = simple(EventKind::WindowMoved);
    e.position = p;
    return e;
  }
  static Event window_resized(Size s) {
    Event e = simple(EventKind::WindowResized);
    e.size = s;
    return e;
  }
  static Event redraw_requested(Instant t) {
    Event e = simple(EventKind::RedrawRequested);
    e.time = t;
    return e;
  }
  static Event touch(EventKind k, FingerId id, Point p) {
    Event e = simple(k);
    e.finger = id;
    e.position = p;
    return e;
  }

  bool is_finger() const {
    return kind == EventKind::FingerPressed || kind == EventKind::FingerMoved ||
           kind == EventKind::FingerLifted || kind == EventKind::FingerLost;
  }
  bool is_left_press() const {
    return kind == EventKind::ButtonPressed && button == MouseButton::Left;
  }
  bool is_left_release() const {
    return kind == EventKind::ButtonReleased && button == MouseButton::Left;
  }
  // The window host's refresh: a move of the window to exactly (0, 0), injected on a frame in
  // which the audio side had new data for the views.
  bool is_refresh() const {
    return kind == EventKind::WindowMoved && position.x == 0.0f && position.y == 0.0f;
  }
};

// Whether a widget captured an event; subscriptions see it with every event.
enum class EventStatus : std::uint8_t { Ignored, Captured };

// The pointer as a widget sees it: a position in window logical pixels, or unavailable
// (outside the window, or covered by an overlay).
class Cursor {
 public:
  static Cursor available(Point p) { return Cursor(true, p); }
  static Cursor unavailable() { return Cursor(false, {}); }
  bool is_available() const { return available_; }
  // The position, (0, 0) when unavailable.
  Point position() const { return available_ ? position_ : Point{}; }
  bool is_over(const Rectangle& bounds) const { return available_ && bounds.contains(position_); }
  Cursor translated(Vector v) const { return Cursor(available_, position_ + v); }

 private:
  Cursor(bool available, Point p) : available_(available), position_(p) {}
  bool available_ = false;
  Point position_;
};

// Pointer shapes in increasing order of precedence: where several widgets state one, the
// greatest wins.
enum class Interaction : std::uint8_t {
  None,
  Idle,
  Pointer,
  Grab,
  Text,
  Crosshair,
  Grabbing,
  ResizingHorizontally,
  ResizingVertically,
  NotAllowed,
  Hidden,
};

}  // namespace guikit
