/*
 * Holds the platform helpers: a guard that hides the cursor for as long as it lives, an
 * environment lookup, and an in-memory clipboard and cursor that can be told to fail. The guard
 * stores its control only while a hide is outstanding, so a null pointer means there is nothing to
 * show again.
 */
#include "guikit/platform.hpp"

#include <cmath>
#include <cstdlib>

namespace guikit {

ScopedCursorHide::ScopedCursorHide(CursorControl& control) {
  if (control.hide()) control_ = &control;
}

ScopedCursorHide::ScopedCursorHide(ScopedCursorHide&& other) noexcept : control_(other.control_) {
  other.control_ = nullptr;
}

ScopedCursorHide& ScopedCursorHide::operator=(ScopedCursorHide&& other) noexcept {
  if (this != &other) {
    release();
    control_ = other.control_;
    other.control_ = nullptr;
  }
  return *this;
}

void ScopedCursorHide::release() {
  if (control_) {
    CursorControl* c = control_;
    // Cleared before show(), so a release() reached again from within it does nothing.
    control_ = nullptr;
    c->show();
  }
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives nullopt, one set to nothing an empty string.
  if (!value) return std::nullopt;
  return std::string(value);
}

Result<std::string> MemoryClipboard::read_text() {
  if (failure) return Result<std::string>::failure(*failure);
  if (!text) return Result<std::string>::failure("the clipboard holds no text");
  return *text;
}

Result<Done> MemoryClipboard::write_text(const std::string& t) {
  if (failure) return Result<Done>::failure(*failure);
  text = t;
  return Done{};
}

std::optional<ScreenPoint> CountingCursor::screen_point(Point window_point) {
  if (refuse_screen_point) return std::nullopt;
  // Halves round away from zero: 2.5 becomes 3.
  return ScreenPoint{origin.x + static_cast<int>(std::lround(window_point.x)),
                     origin.y + static_cast<int>(std::lround(window_point.y))};
}

bool CountingCursor::hide() {
  if (refuse_hide) return false;
  ++hides;
  return true;
}

}  // namespace guikit
