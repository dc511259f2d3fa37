// The one function that builds a new plug-in object for a host instance.
// Called by the framework's wrappers on the host's main thread.
#pragma once

#include "plugkit/plugin.hpp"

#include <memory>

namespace quarvent {

std::unique_ptr<plugkit::Plugin> create_plugin();

}  // namespace quarvent
