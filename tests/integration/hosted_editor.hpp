// The editor of one driver's plug-in, opened in a host window as its host would: CLAP
// through the gui and timer-support extensions, VST3 through IPlugView with the host
// frame's run loop. Test (main) thread.
#pragma once

#include "plugin_driver.hpp"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

namespace integration {

class HostedEditor {
 public:
  virtual ~HostedEditor() = default;
  // Opens the editor at the host's scale (physical pixels per logical pixel) as a child of
  // `parent`.
  virtual bool open(Window parent, double scale) = 0;
  // One tick of the host's editor timer.
  virtual void timer() = 0;
  // The host resizes the editor's window (physical pixels).
  virtual bool resize(std::uint32_t width, std::uint32_t height) = 0;
  virtual void close() = 0;
};

// The editor of the driver's plug-in in its format; the driver outlives it.
std::unique_ptr<HostedEditor> hosted_editor(Format format, PluginDriver& driver);

}  // namespace integration
