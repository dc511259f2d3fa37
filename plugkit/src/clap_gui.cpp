/*
 * Exposes an embedded X11 editor to the host through two C tables whose entries forward to the
 * ClapGui of the instance. The host creates the gui, which only fixes a starting size, and then
 * gives a parent window, which opens the editor and registers the timer. Sizes are kept in
 * physical pixels and follow the scale, with the editor's own size as the lower bound. Destroying
 * stops the timer and closes the window, after which the gui can be created again.
 */
#include "clap_gui.hpp"

#include "abi_guard.hpp"
#include "clap_plugin.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plugkit {

namespace {

ClapGui& gui_of(const clap_plugin_t* p) noexcept {
  return ClapPlugin::from(p).gui();
}

// The entries are positional, so they must stay in the field order of clap_plugin_gui_t.
const clap_plugin_gui_t k_gui = {
    [](const clap_plugin_t* p, const char* api, bool floating) noexcept {
      return gui_of(p).is_api_supported(api, floating);
    },
    [](const clap_plugin_t*, const char** api, bool* floating) noexcept {
      if (api == nullptr || floating == nullptr) return false;
      *api = CLAP_WINDOW_API_X11;
      *floating = false;
      return true;
    },
    [](const clap_plugin_t* p, const char* api, bool floating) noexcept {
      return gui_of(p).create(api, floating);
    },
    [](const clap_plugin_t* p) noexcept { gui_of(p).destroy(); },
    [](const clap_plugin_t* p, double scale) noexcept { return gui_of(p).set_scale(scale); },
    [](const clap_plugin_t* p, std::uint32_t* w, std::uint32_t* h) noexcept {
      return gui_of(p).get_size(w, h);
    },
    [](const clap_plugin_t*) noexcept { return true; },
    [](const clap_plugin_t*, clap_gui_resize_hints_t* hints) noexcept {
      if (hints == nullptr) return false;
      hints->can_resize_horizontally = true;
      hints->can_resize_vertically = true;
      // With no fixed aspect ratio the two ratio fields carry no meaning and stay 0.
      hints->preserve_aspect_ratio = false;
      hints->aspect_ratio_width = 0;
      hints->aspect_ratio_height = 0;
      return true;
    },
    [](const clap_plugin_t* p, std::uint32_t* w, std::uint32_t* h) noexcept {
      return gui_of(p).adjust_size(w, h);
    },
    [](const clap_plugin_t* p, std::uint32_t w, std::uint32_t h) noexcept {
      return gui_of(p).set_size(w, h);
    },
    [](const clap_plugin_t* p, const clap_window_t* window) noexcept {
      return gui_of(p).set_parent(window);
    },
    [](const clap_plugin_t*, const clap_window_t*) noexcept { return false; },
    [](const clap_plugin_t*, const char*) noexcept {},
    [](const clap_plugin_t*) noexcept { return true; },
    [](const clap_plugin_t*) noexcept { return true; },
};

const clap_plugin_timer_support_t k_timer_support = {
    [](const clap_plugin_t* p, clap_id timer) noexcept { gui_of(p).on_timer(timer); },
};

}  // namespace

const void* ClapGui::extension(const char* id) const noexcept {
  // Without an editor neither table is handed out, which is why the methods behind them can use
  // editor_ without a null check.
  if (editor_ == nullptr || id == nullptr) return nullptr;
  if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &k_gui;
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &k_timer_support;
  return nullptr;
}

bool ClapGui::is_api_supported(const char* api, bool floating) const noexcept {
  return editor_ != nullptr && api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 &&
         !floating;
}

bool ClapGui::create(const char* api, bool floating) noexcept {
  if (created_ || !is_api_supported(api, floating)) return false;
  created_ = true;
  // Starts at the editor's own size: a logical 400x300 at scale 1.5 gives 600x450. A scale set
  // before this call is therefore already included.
  minimum(width_, height_);
  return true;
}

// Also run by the destructor and harmless when repeated, since each step checks or resets its own
// state. The timer goes first, while timer_ still holds its id, so no tick is due for a closed
// window. scale_ is kept for the next create.
void ClapGui::destroy() noexcept {
  if (timers_ != nullptr && timer_ != CLAP_INVALID_ID && timers_->unregister_timer != nullptr) {
    timers_->unregister_timer(host_, timer_);
  }
  timer_ = CLAP_INVALID_ID;
  guarded_void("clap gui destroy", [this] { window_.reset(); });
  created_ = false;
}

bool ClapGui::set_scale(double scale) noexcept {
  // Written as a negated comparison so that NaN is refused too. Only positive finite values reach
  // scale_, which keeps the division below valid.
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  // The editor may refuse; scale and size then stay as they were.
  if (!editor_->set_scale_factor(scale)) return false;
  // The old scale is needed to get back to the logical size: a width of 600 at 1.0 becomes 600 /
  // 1.0 * 1.5 = 900.
  const double previous = scale_;
  scale_ = scale;
  // The window keeps its logical size: its physical size follows the scale.
  width_ = static_cast<std::uint32_t>(std::lround(width_ / previous * scale));
  height_ = static_cast<std::uint32_t>(std::lround(height_ / previous * scale));
  if (window_) {
    guarded_void("clap gui scale", [&] { window_->set_scale(scale); });
  }
  return true;
}

void ClapGui::minimum(std::uint32_t& width, std::uint32_t& height) const noexcept {
  const Editor::Size logical = editor_->size();
  width = static_cast<std::uint32_t>(std::lround(logical.width * scale_));
  height = static_cast<std::uint32_t>(std::lround(logical.height * scale_));
}

bool ClapGui::get_size(std::uint32_t* width, std::uint32_t* height) const noexcept {
  if (!created_ || width == nullptr || height == nullptr) return false;
  *width = width_;
  *height = height_;
  return true;
}

// Only raises values, each side on its own: with a minimum of 600x450, a request for 500x700
// becomes 600x700.
bool ClapGui::adjust_size(std::uint32_t* width, std::uint32_t* height) const noexcept {
  if (width == nullptr || height == nullptr) return false;
  std::uint32_t min_w = 0, min_h = 0;
  minimum(min_w, min_h);
  *width = std::max(*width, min_w);
  *height = std::max(*height, min_h);
  return true;
}

bool ClapGui::set_size(std::uint32_t width, std::uint32_t height) noexcept {
  if (!created_) return false;
  std::uint32_t w = width, h = height;
  adjust_size(&w, &h);
  // A size below the minimum is refused, not corrected; the host is expected to ask adjust_size
  // first. With a 600x450 minimum, 500x700 returns false and the stored size stays.
  if (w != width || h != height) return false;
  width_ = width;
  height_ = height;
  if (window_)
    return guarded("clap gui size", false, [&] { return window_->set_size(width, height); });
  // Without a window the size is just remembered, and set_parent applies it on opening.
  return true;
}

bool ClapGui::set_parent(const clap_window_t* window) noexcept {
  // Needs create first and accepts one parent per create; a second call fails while the window is
  // open.
  if (!created_ || window_ || window == nullptr) return false;
  return guarded("clap gui open", false, [&] {
    ParentWindow parent;
    parent.api = ParentWindow::Api::x11;
    parent.handle = static_cast<std::uintptr_t>(window->x11);
    window_ = editor_->open(parent, context_);
    if (!window_) return false;
    // The scale is passed before the size because width_ and height_ are physical and already
    // include it.
    if (scale_ != 1.0) window_->set_scale(scale_);
    window_->set_size(width_, height_);
    // Looked up on the first opening and kept in timers_, which destroy does not clear, so later
    // openings skip the query.
    if (timers_ == nullptr && host_ != nullptr && host_->get_extension != nullptr) {
      timers_ = static_cast<const clap_host_timer_support_t*>(
          host_->get_extension(host_, CLAP_EXT_TIMER_SUPPORT));
    }
    if (timers_ != nullptr && timers_->register_timer != nullptr) {
      timers_->register_timer(host_, k_timer_ms, &timer_);
    }
    return true;
  });
}

void ClapGui::on_timer(clap_id timer) noexcept {
  // Ignores ticks of other timers, and ticks that arrive when no window is open.
  if (timer != timer_ || !window_) return;
  guarded_void("clap gui timer", [this] { window_->idle(); });
}

}  // namespace plugkit
