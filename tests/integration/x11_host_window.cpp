/*
 * Opens an X connection, maps a plain window for an editor to embed into, and reads pixels back
 * from the server. The constructor may leave no display, so callers check ok() before using the
 * other methods. The readers first sync, so that requests already sent on this connection are
 * processed before the image is fetched. settled_pixel builds on pixel, polling it while the
 * caller advances its own frames.
 */
#include "x11_host_window.hpp"

#include <X11/Xutil.h>

namespace integration {

X11HostWindow::X11HostWindow() : X11HostWindow(0, 0, 1800, 1200) {}

X11HostWindow::X11HostWindow(int x, int y, unsigned width, unsigned height)
    : display_(XOpenDisplay(nullptr)) {
  if (!display_) return;
  window_ =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, 0, 0);
  XMapWindow(display_, window_);
  // Waits until the server has processed the create and map requests, so the window id can be used
  // from another connection.
  XSync(display_, False);
}

// The window goes before the connection that its id is used through; without a display there is
// nothing to undo.
X11HostWindow::~X11HostWindow() {
  if (!display_) return;
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

Window X11HostWindow::child() const {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display_, window_, &root, &parent, &children, &count);
  // XQueryTree lists children from the bottom of the stacking order up, so with several this is
  // the lowest one.
  const Window w = count > 0 ? children[0] : 0;
  // Xlib allocated the list, so it is released with XFree, after the id has been copied out.
  if (children) XFree(children);
  return w;
}

unsigned long X11HostWindow::pixel(Window w, int x, int y) const {
  XSync(display_, False);
  XImage* image = XGetImage(display_, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  // Keeps the low 24 bits, so values compare as 0xRRGGBB on the usual TrueColor layout.
  const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

WindowCapture X11HostWindow::capture(Window w) const {
  XSync(display_, False);
  XWindowAttributes attributes;
  // XGetImage on an unviewable window raises an X error, which by default ends the process, hence
  // the check first.
  if (w == 0 || !XGetWindowAttributes(display_, w, &attributes) ||
      attributes.map_state != IsViewable)
    return {};
  XImage* image =
      XGetImage(display_, w, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return {};
  WindowCapture c{attributes.width, attributes.height, {}};
  c.rgb.resize(static_cast<std::size_t>(c.width) * c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x)
      c.rgb[static_cast<std::size_t>(y) * c.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
  }
  XDestroyImage(image);
  return c;
}

bool WindowCapture::any_brighter(int x, int y, int w, int h, std::uint32_t level) const {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // at() gives 0 outside the capture, so a rectangle reaching past the edge is harmless and
      // those pixels never count as brighter.
      const std::uint32_t p = at(i, j);
      if ((p >> 16 & 0xFF) > level || (p >> 8 & 0xFF) > level || (p & 0xFF) > level) return true;
    }
  }
  return false;
}

unsigned long X11HostWindow::settled_pixel(Window w, int x, int y, unsigned long expected,
                                           const std::function<void()>& advance) const {
  unsigned long p = pixel(w, x, y);
  // Allows up to 130 advances, with one read before them and one after each. `expected` must fit
  // in 24 bits, or it can never match the masked pixel.
  for (int i = 0; i < 130 && p != expected; ++i) {
    advance();
    p = pixel(w, x, y);
  }
  return p;
}

}  // namespace integration
