// What every processed block must show, whatever the host did: the status and the constant or
// silence flags as the format requires, finite and never subnormal output, no allocation on the
// audio thread. Main thread, after the block.
#pragma once

#include "plugin_driver.hpp"

#include <optional>
#include <string>

namespace integration {

// The first fault of the last block, or nothing.
std::optional<std::string> block_fault(const PluginDriver& driver, const BlockReport& report);

}  // namespace integration
