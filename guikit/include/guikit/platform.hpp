// Platform services behind small interfaces: clipboard text, the mouse cursor, a
// monotonic clock and environment variables. All are used on the UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "guikit/event.hpp"

namespace guikit {

// A value or a readable error text.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  static Result failure(std::string message) { return Result(Error{std::move(message)}); }
  bool ok() const { return v_.index() == 0; }
  const T& value() const { return std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  const std::string& error() const { return std::get<1>(v_).message; }

 private:
  struct Error {
    std::string message;
  };
  explicit Result(Error e) : v_(std::move(e)) {}
  std::variant<T, Error> v_;
};

struct Done {};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual Result<std::string> read_text() = 0;
  virtual Result<Done> write_text(const std::string& text) = 0;
};

// Screen position of the mouse cursor in physical pixels.
struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// Hides, shows and moves the system mouse cursor of one window. Every successful hide must
// be paired with exactly one show (ScopedCursorHide does that).
class CursorControl {
 public:
  virtual ~CursorControl() = default;
  virtual bool hide() = 0;
  virtual void show() = 0;
  // The screen position of a point of the window (logical pixels); absent when the window's
  // place on the screen cannot be read.
  virtual std::optional<ScreenPoint> screen_point(Point window_point) = 0;
  virtual void warp(ScreenPoint to) = 0;
  // Whether the pointer event being handled was measured before the latest warp took effect.
  // Where warps are asynchronous, events already queued then still report positions reached
  // from where the pointer was, not from where the warp put it.
  virtual bool event_precedes_warp() const = 0;
};

// Hides the cursor for its lifetime: shows it exactly once when released or destroyed.
class ScopedCursorHide {
 public:
  ScopedCursorHide() = default;
  // Hides the cursor; the guard is empty when the platform refused.
  explicit ScopedCursorHide(CursorControl& control);
  ScopedCursorHide(ScopedCursorHide&& other) noexcept;
  ScopedCursorHide& operator=(ScopedCursorHide&& other) noexcept;
  ScopedCursorHide(const ScopedCursorHide&) = delete;
  ScopedCursorHide& operator=(const ScopedCursorHide&) = delete;
  ~ScopedCursorHide() { release(); }

  bool is_hidden() const { return control_ != nullptr; }
  void release();

 private:
  CursorControl* control_ = nullptr;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};

class SystemClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

// An environment variable's value, absent when unset.
std::optional<std::string> environment_variable(const char* name);

// Services the runtime hands to widgets; every pointer stays valid while the runtime lives.
struct Platform {
  Clipboard* clipboard = nullptr;
  CursorControl* cursor = nullptr;
  const Clock* clock = nullptr;
};

// Services that do nothing: a clipboard that holds text in memory, a cursor that counts
// hides and shows, and the system clock. For offscreen use and tests.
class MemoryClipboard final : public Clipboard {
 public:
  Result<std::string> read_text() override;
  Result<Done> write_text(const std::string& text) override;
  std::optional<std::string> text;
  std::optional<std::string> failure;  // when set, every call fails with this text
};

// Its window's logical pixels are screen pixels, and its warps take effect at once.
class CountingCursor final : public CursorControl {
 public:
  bool hide() override;
  void show() override { ++shows; }
  std::optional<ScreenPoint> screen_point(Point window_point) override;
  void warp(ScreenPoint to) override {
    at = to;
    ++warps;
  }
  bool event_precedes_warp() const override { return false; }
  int hides = 0;
  int shows = 0;
  int warps = 0;
  bool refuse_hide = false;
  bool refuse_screen_point = false;  // the window's place cannot be read, as on some systems
  ScreenPoint origin;                // the window's top-left corner on the screen
  ScreenPoint at;                    // where the latest warp put the cursor
};

}  // namespace guikit
