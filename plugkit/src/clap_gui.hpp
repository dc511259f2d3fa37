// The editor side of the CLAP wrapper: the gui extension (X11 embedding, size, resize
// hints, scale) and the host timer that drives the open window every 15 ms.
// Main thread only, as the CLAP contract gives these calls.
#pragma once

#include "host_gui_context.hpp"
#include "plugkit/editor.hpp"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <memory>

namespace plugkit {

class ClapGui {
 public:
  static constexpr std::uint32_t k_timer_ms = 15;

  ClapGui(const clap_host_t* host, Editor* editor, std::shared_ptr<HostGuiContext> context)
      : host_(host), editor_(editor), context_(std::move(context)) {}
  ~ClapGui() { destroy(); }
  ClapGui(const ClapGui&) = delete;
  ClapGui& operator=(const ClapGui&) = delete;

  // The gui and timer-support tables, or null for other ids (and when there is no editor).
  const void* extension(const char* id) const noexcept;

  bool is_api_supported(const char* api, bool floating) const noexcept;
  bool create(const char* api, bool floating) noexcept;
  void destroy() noexcept;
  bool set_scale(double scale) noexcept;
  bool get_size(std::uint32_t* width, std::uint32_t* height) const noexcept;
  bool adjust_size(std::uint32_t* width, std::uint32_t* height) const noexcept;
  bool set_size(std::uint32_t width, std::uint32_t height) noexcept;
  bool set_parent(const clap_window_t* window) noexcept;
  void on_timer(clap_id timer) noexcept;

 private:
  // The smallest size the editor accepts: its logical size at the current scale.
  void minimum(std::uint32_t& width, std::uint32_t& height) const noexcept;

  const clap_host_t* host_;
  Editor* editor_;
  std::shared_ptr<HostGuiContext> context_;
  std::unique_ptr<EditorWindow> window_;
  bool created_ = false;
  double scale_ = 1.0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  const clap_host_timer_support_t* timers_ = nullptr;
  clap_id timer_ = CLAP_INVALID_ID;
};

}  // namespace plugkit
