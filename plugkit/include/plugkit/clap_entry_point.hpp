// The functions behind a library's exported `clap_entry` record.
// Called by CLAP hosts on their main thread; all noexcept.
#pragma once

#include "plugkit/plugin_definition.hpp"

namespace plugkit {

// The entry's init: sets the logger up (once per process); always true.
bool clap_entry_init(const char* plugin_path) noexcept;
// The plug-in factory for exactly "clap.plugin-factory", else null. `definition` must outlive
// every use of the factory (a static object).
const void* clap_entry_get_factory(const PluginDefinition& definition,
                                   const char* factory_id) noexcept;

}  // namespace plugkit
