// The functions behind a library's exported VST3 entry points.
// Called by VST3 hosts on their main thread; all noexcept.
#pragma once

#include "plugkit/plugin_definition.hpp"

namespace plugkit {

// InitDll / ModuleEntry: sets the logger up (once per process); always true.
bool vst3_module_init() noexcept;
// GetPluginFactory: a new factory object (an IPluginFactory2 with one reference, released by the
// host); null only when memory runs out. `definition` must outlive the factory (a static object).
void* vst3_create_factory(const PluginDefinition& definition) noexcept;

}  // namespace plugkit
