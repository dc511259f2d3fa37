#include "guikit/window_host.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <cairo.h>

#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "guikit/repainter.hpp"
#include "key_map.hpp"
#include "x11_services.hpp"

extern "C" {
#include "pugl/cairo.h"
#include "pugl/pugl.h"
}

namespace guikit {

namespace {

constexpr std::uintptr_t k_frame_timer = 1;

Modifiers modifiers_of(PuglMods m) {
  std::uint32_t bits = 0;
  if (m & PUGL_MOD_SHIFT) bits |= Modifiers::k_shift;
  if (m & PUGL_MOD_CTRL) bits |= Modifiers::k_ctrl;
  if (m & PUGL_MOD_ALT) bits |= Modifiers::k_alt;
  if (m & PUGL_MOD_SUPER) bits |= Modifiers::k_logo;
  return {bits};
}

MouseButton button_of(std::uint32_t b) {
  switch (b) {
    case 0:
      return MouseButton::Left;
    case 1:
      return MouseButton::Right;
    case 2:
      return MouseButton::Middle;
    default:
      return MouseButton::Other;
  }
}

// Pugl has no grab hands; the pointing hand stands in for them.
PuglCursor pugl_cursor(Interaction i) {
  switch (i) {
    case Interaction::Pointer:
    case Interaction::Grab:
    case Interaction::Grabbing:
      return PUGL_CURSOR_HAND;
    case Interaction::Text:
      return PUGL_CURSOR_CARET;
    case Interaction::Crosshair:
      return PUGL_CURSOR_CROSSHAIR;
    case Interaction::ResizingHorizontally:
      return PUGL_CURSOR_LEFT_RIGHT;
    case Interaction::ResizingVertically:
      return PUGL_CURSOR_UP_DOWN;
    case Interaction::NotAllowed:
      return PUGL_CURSOR_NO;
    default:
      return PUGL_CURSOR_ARROW;
  }
}

// One connection to the window system for every window of the process, opened with the
// first window and kept for the life of the process: closing a display leaves Cairo's
// per-display data behind, so freeing it with each window would leak at every opening.
PuglWorld* shared_world() {
  static PuglWorld* const world = [] {
    PuglWorld* w = puglNewWorld(PUGL_MODULE, 0);
    if (w) puglSetClassName(w, "guikit");
    return w;
  }();
  return world;
}

}  // namespace

struct WindowHost::Impl {
  PuglWorld* world = nullptr;
  PuglView* view = nullptr;
  Display* display = nullptr;
  std::unique_ptr<X11Clipboard> clipboard;
  std::unique_ptr<X11Cursor> cursor;
  SystemClock clock;
  Platform platform;
  // A key press waits for the text event that Pugl sends right after it.
  std::optional<Event> pending_key;
  PuglCursor shown_cursor = PUGL_CURSOR_ARROW;
  ScopedCursorHide hidden_by_interaction;
  int physical_width = 0;
  int physical_height = 0;
  std::set<std::uint32_t> held_keys;  // key codes down, to tell auto-repeat presses
  // The window's pixels in physical size; exposes copy from it, frames paint into it.
  std::optional<Image> back_buffer;
  Repainter repainter;
  // The frame timer has fired since the last frame. Every view of the process shares one
  // event queue: a frame run from inside the dispatch of a timer event could take longer
  // than the timer's period (several editors, a slow machine), and the next events would
  // arrive before the queue is drained, so the host's idle call would never return.
  bool frame_due = false;

  ~Impl() {
    hidden_by_interaction.release();
    cursor.reset();
    clipboard.reset();
    if (view) {
      puglStopTimer(view, k_frame_timer);
      puglFreeView(view);
    }
    // Send the window's destruction now: the host may destroy its parent right after
    // this, and a destroy request sent later would then fail on a window already gone.
    if (display) XSync(display, False);
  }
};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}

WindowHost::~WindowHost() {
  // Events sent while the view is torn down find no host.
  if (impl_->view) puglSetHandle(impl_->view, nullptr);
  // The runtime (and the tree states that may hold a hidden cursor) goes first, while the
  // window and its services still exist.
  runtime_.reset();
  impl_.reset();
}

Result<std::unique_ptr<WindowHost>> WindowHost::open(const WindowConfig& config,
                                                     RuntimeFactory factory) {
  using R = Result<std::unique_ptr<WindowHost>>;
  if (!(config.scale > 0) || !std::isfinite(config.scale))
    return R::failure("the window scale must be positive");
  std::unique_ptr<WindowHost> host(new WindowHost());
  Impl& impl = *host->impl_;
  host->scale_ = config.scale;
  host->background_ = config.background;
  host->refresh_flag_ = config.refresh_flag;

  impl.world = shared_world();
  if (!impl.world) return R::failure("no connection to the window system");
  impl.display = static_cast<Display*>(puglGetNativeWorld(impl.world));
  if (!impl.display) return R::failure("no X11 display");
  impl.view = puglNewView(impl.world);
  PuglView* view = impl.view;
  puglSetHandle(view, host.get());
  puglSetBackend(view, puglCairoBackend());
  puglSetEventFunc(view, [](PuglView* v, const PuglEvent* e) {
    if (auto* self = static_cast<WindowHost*>(puglGetHandle(v))) self->handle(e);
    return PUGL_SUCCESS;
  });
  impl.physical_width =
      std::max(1, static_cast<int>(std::lround(config.logical_size.width * config.scale)));
  impl.physical_height =
      std::max(1, static_cast<int>(std::lround(config.logical_size.height * config.scale)));
  puglSetSizeHint(view, PUGL_DEFAULT_SIZE, static_cast<PuglSpan>(impl.physical_width),
                  static_cast<PuglSpan>(impl.physical_height));
  puglSetViewHint(view, PUGL_RESIZABLE, config.resizable);
  puglSetViewHint(view, PUGL_IGNORE_KEY_REPEAT, false);
  puglSetWindowTitle(view, config.title);
  if (config.parent) puglSetParentWindow(view, config.parent);
  if (puglRealize(view) != PUGL_SUCCESS) return R::failure("the window could not be created");

  // Auto-repeat then arrives as presses without releases, which tells repeats apart.
  XkbSetDetectableAutoRepeat(impl.display, True, nullptr);
  const Window window = static_cast<Window>(puglGetNativeView(view));
  impl.clipboard =
      std::make_unique<X11Clipboard>(impl.display, window, [view](const std::string& text) {
        return puglSetClipboard(view, "UTF8_STRING", text.data(), text.size()) == PUGL_SUCCESS;
      });
  impl.cursor = std::make_unique<X11Cursor>(impl.display, window, config.scale);
  impl.platform = Platform{impl.clipboard.get(), impl.cursor.get(), &impl.clock};
  host->runtime_ = factory(impl.platform, host->logical_size());
  if (!host->runtime_) return R::failure("the editor could not be created");

  puglShow(view);
  puglStartTimer(view, k_frame_timer, k_frame_seconds);
  return host;
}

const std::vector<PixelRect>& WindowHost::last_damage() const {
  return impl_->repainter.damage();
}

const Platform& WindowHost::platform() const {
  return impl_->platform;
}

int WindowHost::hidden_cursor_count() const {
  return impl_->cursor ? impl_->cursor->hidden_count() : 0;
}

std::uintptr_t WindowHost::native_window() const {
  return puglGetNativeView(impl_->view);
}

Size WindowHost::physical_size() const {
  return {static_cast<float>(impl_->physical_width), static_cast<float>(impl_->physical_height)};
}

Size WindowHost::logical_size() const {
  return {impl_->physical_width / scale_, impl_->physical_height / scale_};
}

void WindowHost::set_physical_size(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == impl_->physical_width && height == impl_->physical_height) return;
  impl_->physical_width = width;
  impl_->physical_height = height;
  puglSetSize(impl_->view, static_cast<unsigned>(width), static_cast<unsigned>(height));
  dispatch(Event::window_resized(logical_size()));
  paint();
}

void WindowHost::set_scale(float scale) {
  if (!(scale > 0) || !std::isfinite(scale) || scale == scale_) return;
  scale_ = scale;
  impl_->cursor->set_scale(scale);
  dispatch(Event::window_resized(logical_size()));
  paint();
}

void WindowHost::idle() {
  puglUpdate(impl_->world, 0.0);
  flush_key();
  // Timer events that queued up while the host was busy make one frame.
  if (std::exchange(impl_->frame_due, false)) {
    frame();
  } else {
    paint();
  }
}

void WindowHost::paint() {
  Impl& impl = *impl_;
  const Instant now = impl.clock.now();
  Image* buffer = impl.back_buffer ? &*impl.back_buffer : nullptr;
  const bool resized =
      !buffer || buffer->width() != impl.physical_width || buffer->height() != impl.physical_height;
  if (!resized && !runtime_->wants_redraw(now)) return;
  if (resized) {
    impl.back_buffer.emplace(impl.physical_width, impl.physical_height);
    impl.repainter.invalidate();
  }
  const std::vector<PixelRect>& damage =
      impl.repainter.paint(*runtime_, *impl.back_buffer, scale_, background_, now);
  if (damage.empty()) return;
  ++paints_;
  for (const PixelRect& r : damage) {
    puglPostRedisplayRect(impl.view,
                          {static_cast<PuglCoord>(r.x), static_cast<PuglCoord>(r.y),
                           static_cast<PuglSpan>(r.width), static_cast<PuglSpan>(r.height)});
  }
}

void WindowHost::flush_key() {
  if (!impl_->pending_key) return;
  Event key = std::move(*impl_->pending_key);
  impl_->pending_key.reset();
  runtime_->dispatch(std::move(key));
  after_dispatch();
}

void WindowHost::run_for(double seconds) {
  const double end = puglGetTime(impl_->world) + seconds;
  for (double now = puglGetTime(impl_->world); now < end; now = puglGetTime(impl_->world)) {
    puglUpdate(impl_->world, std::min(end - now, k_frame_seconds));
    idle();
  }
}

void WindowHost::frame() {
  ++frames_;
  if (refresh_flag_ && refresh_flag_->exchange(false)) {
    ++refreshes_;
    dispatch(Event::window_moved({0, 0}));
  }
  paint();
}

void WindowHost::dispatch(Event event) {
  flush_key();
  runtime_->dispatch(std::move(event));
  after_dispatch();
}

void WindowHost::after_dispatch() {
  Impl& impl = *impl_;
  if (runtime_->take_keyboard_focus_request()) puglGrabFocus(impl.view);
  const Interaction interaction = runtime_->mouse_interaction();
  if (interaction == Interaction::Hidden) {
    if (!impl.hidden_by_interaction.is_hidden())
      impl.hidden_by_interaction = ScopedCursorHide(*impl.cursor);
  } else {
    impl.hidden_by_interaction.release();
    const PuglCursor c = pugl_cursor(interaction);
    if (c != impl.shown_cursor) {
      puglSetCursor(impl.view, c);
      impl.shown_cursor = c;
    }
  }
}

void WindowHost::handle(const void* raw) {
  const PuglEvent& e = *static_cast<const PuglEvent*>(raw);
  Impl& impl = *impl_;
  const auto at = [&](double x, double y) {
    return Point{static_cast<float>(x / scale_), static_cast<float>(y / scale_)};
  };
  const auto pointer = [&](PuglMods state, double x, double y) {
    impl.cursor->next_pointer_event();
    runtime_->sync_modifiers(modifiers_of(state));
    dispatch(Event::cursor_moved(at(x, y)));
  };
  switch (e.type) {
    case PUGL_CONFIGURE:
      if (e.configure.width != impl.physical_width || e.configure.height != impl.physical_height) {
        impl.physical_width = e.configure.width;
        impl.physical_height = e.configure.height;
        dispatch(Event::window_resized(logical_size()));
      }
      // The drawing surface follows the configured size: show it anew.
      puglPostRedisplay(impl.view);
      break;
    case PUGL_EXPOSE: {
      auto* cr = static_cast<cairo_t*>(puglGetContext(impl.view));
      if (!cr) break;
      // A frame due now (or a buffer of another size) is painted before it is shown.
      paint();
      cairo_save(cr);
      cairo_rectangle(cr, e.expose.x, e.expose.y, e.expose.width, e.expose.height);
      cairo_clip(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, impl.back_buffer->surface(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      break;
    }
    case PUGL_TIMER:
      if (e.timer.id == k_frame_timer) impl.frame_due = true;
      break;
    case PUGL_MOTION:
      pointer(e.motion.state, e.motion.x, e.motion.y);
      break;
    case PUGL_BUTTON_PRESS:
    case PUGL_BUTTON_RELEASE:
      pointer(e.button.state, e.button.x, e.button.y);
      dispatch(e.type == PUGL_BUTTON_PRESS ? Event::button_pressed(button_of(e.button.button))
                                           : Event::button_released(button_of(e.button.button)));
      break;
    case PUGL_SCROLL:
      pointer(e.scroll.state, e.scroll.x, e.scroll.y);
      dispatch(Event::wheel({ScrollDelta::Unit::Lines, static_cast<float>(e.scroll.dx),
                             static_cast<float>(e.scroll.dy)}));
      break;
    case PUGL_POINTER_IN:
      dispatch(Event::simple(EventKind::CursorEntered));
      break;
    case PUGL_POINTER_OUT:
      dispatch(Event::simple(EventKind::CursorLeft));
      break;
    case PUGL_FOCUS_IN:
      dispatch(Event::simple(EventKind::WindowFocused));
      break;
    case PUGL_FOCUS_OUT:
      dispatch(Event::simple(EventKind::WindowUnfocused));
      break;
    case PUGL_KEY_PRESS:
    case PUGL_KEY_RELEASE: {
      const Key key = logical_key(e.key.key);
      // A modifier key's own event carries the state from before it; apply the change.
      Modifiers mods = modifiers_of(e.key.state);
      if (const std::uint32_t bit = modifier_of(key))
        mods.bits = e.type == PUGL_KEY_PRESS ? (mods.bits | bit) : (mods.bits & ~bit);
      const PhysicalKey physical = physical_key(e.key.keycode);
      flush_key();
      runtime_->sync_modifiers(mods);
      if (e.type == PUGL_KEY_PRESS) {
        const bool repeat = !impl.held_keys.insert(e.key.keycode).second;
        impl.pending_key = Event::key_pressed(key, physical, "", mods, repeat);
      } else {
        impl.held_keys.erase(e.key.keycode);
        dispatch(Event::key_released(key, physical, mods));
      }
      break;
    }
    case PUGL_TEXT:
      if (impl.pending_key) {
        Event key = std::move(*impl.pending_key);
        impl.pending_key.reset();
        key.text = e.text.string;
        dispatch(std::move(key));
      }
      break;
    default:
      break;
  }
}

Image WindowHost::snapshot() {
  Image image(impl_->physical_width, impl_->physical_height);
  cairo_t* cr = create_context(image);
  {
    Renderer renderer(cr, scale_);
    renderer.clear(background_);
    runtime_->draw(renderer, impl_->clock.now());
  }
  destroy_context(cr);
  return image;
}

}  // namespace guikit
