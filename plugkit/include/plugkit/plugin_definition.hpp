// What the host wrappers need to publish and create one plug-in: its identity and a factory.
// Constant; any thread.
#pragma once

#include "plugkit/plugin.hpp"
#include "plugkit/plugin_info.hpp"

#include <memory>

namespace plugkit {

struct PluginDefinition {
  // The identity shown before an instance exists.
  const PluginInfo& (*info)() = nullptr;
  // A new plug-in object; called on the host's main thread for every instance.
  std::unique_ptr<Plugin> (*create)() = nullptr;
};

}  // namespace plugkit
