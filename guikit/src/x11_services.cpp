#include "x11_services.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cmath>

namespace guikit {

namespace {

constexpr auto k_read_timeout = std::chrono::milliseconds(300);
constexpr unsigned long k_max_text_bytes = 1u << 20;

// The pointer events of one window queued before a request.
struct EventsBefore {
  unsigned long window;
  unsigned long serial;
  int count;
};

// The events the window host turns into pointer positions: motions, every press (wheel
// steps are presses of buttons 4 to 7) and the releases of the other buttons.
bool is_pointer_event(const XEvent& e) {
  switch (e.type) {
    case MotionNotify:
    case ButtonPress:
      return true;
    case ButtonRelease:
      return e.xbutton.button < 4 || e.xbutton.button > 7;
    default:
      return false;
  }
}

// A predicate that takes no event out of the queue and counts those it is shown.
Bool count_pointer_events_before(Display*, XEvent* e, XPointer arg) {
  auto& before = *reinterpret_cast<EventsBefore*>(arg);
  if (e->xany.window == before.window && e->xany.serial < before.serial && is_pointer_event(*e))
    ++before.count;
  return False;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* display, unsigned long window,
                           std::function<bool(const std::string&)> write_owner)
    : display_(display), window_(window), write_owner_(std::move(write_owner)) {}

X11Clipboard::~X11Clipboard() {
  if (reader_) {
    XDestroyWindow(reader_, reader_window_);
    XCloseDisplay(reader_);
  }
}

Result<Done> X11Clipboard::write_text(const std::string& text) {
  if (!write_owner_(text)) return Result<Done>::failure("the clipboard could not be claimed");
  written_ = text;
  return Done{};
}

Result<std::string> X11Clipboard::read_text() {
  const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
  const Window owner = XGetSelectionOwner(display_, clipboard);
  if (owner == None) return Result<std::string>::failure("the clipboard is empty");
  // Our own selection is answered from memory: asking ourselves would wait on our own loop.
  if (owner == window_) return written_;

  if (!reader_) {
    reader_ = XOpenDisplay(nullptr);
    if (!reader_)
      return Result<std::string>::failure("no connection to the X server for the clipboard");
    reader_window_ = XCreateSimpleWindow(reader_, DefaultRootWindow(reader_), 0, 0, 1, 1, 0, 0, 0);
  }
  const Atom sel = XInternAtom(reader_, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(reader_, "UTF8_STRING", False);
  const Atom prop = XInternAtom(reader_, "GUIKIT_CLIPBOARD", False);
  XConvertSelection(reader_, sel, utf8, prop, reader_window_, CurrentTime);
  XFlush(reader_);

  const auto deadline = std::chrono::steady_clock::now() + k_read_timeout;
  XEvent event;
  bool notified = false;
  while (!notified) {
    while (XCheckTypedWindowEvent(reader_, reader_window_, SelectionNotify, &event)) {
      notified = true;
    }
    if (notified) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return Result<std::string>::failure("the clipboard owner did not answer");
    pollfd fd{ConnectionNumber(reader_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
    XPending(reader_);
  }
  if (event.xselection.property == None)
    return Result<std::string>::failure("the clipboard holds no text");

  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(reader_, reader_window_, prop, 0, static_cast<long>(k_max_text_bytes / 4),
                     True, AnyPropertyType, &type, &format, &count, &remaining, &data);
  std::string text;
  const bool incremental = type == XInternAtom(reader_, "INCR", False);
  if (data && format == 8 && !incremental) text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  if (incremental || remaining > 0)
    return Result<std::string>::failure("the clipboard text is too large");
  if (format != 8) return Result<std::string>::failure("the clipboard holds no text");
  return text;
}

X11Cursor::~X11Cursor() {
  while (hidden_ > 0) show();
}

bool X11Cursor::hide() {
  XFixesHideCursor(display_, window_);
  XFlush(display_);
  ++hidden_;
  return true;
}

void X11Cursor::show() {
  if (hidden_ == 0) return;
  XFixesShowCursor(display_, window_);
  XFlush(display_);
  --hidden_;
}

std::optional<ScreenPoint> X11Cursor::screen_point(Point window_point) {
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, window_, DefaultRootWindow(display_),
                             static_cast<int>(std::lround(window_point.x * scale_)),
                             static_cast<int>(std::lround(window_point.y * scale_)), &x, &y,
                             &child))
    return std::nullopt;
  return ScreenPoint{x, y};
}

void X11Cursor::warp(ScreenPoint to) {
  // An event carries the serial of the last request the server had taken when it sent it.
  const unsigned long warp_serial = NextRequest(display_);
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, to.x, to.y);
  // The answer comes after every event sent before the warp, so all of them are queued now.
  XSync(display_, False);
  EventsBefore before{window_, warp_serial, 0};
  XEvent unused;
  XCheckIfEvent(display_, &unused, count_pointer_events_before,
                reinterpret_cast<XPointer>(&before));
  queued_before_warp_ = before.count;
}

void X11Cursor::next_pointer_event() {
  precedes_warp_ = queued_before_warp_ > 0;
  if (precedes_warp_) --queued_before_warp_;
}

}  // namespace guikit
