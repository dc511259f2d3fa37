// The exported CLAP entry record of the plug-in library.
// Called by CLAP hosts on their main thread.

#include "plugkit/clap_entry_point.hpp"
#include "quarvent/plugin_identity.hpp"

#include <clap/entry.h>

namespace {

bool entry_init(const char* plugin_path) noexcept {
  return plugkit::clap_entry_init(plugin_path);
}

void entry_deinit() noexcept {}

const void* entry_get_factory(const char* factory_id) noexcept {
  return plugkit::clap_entry_get_factory(quarvent::plugin_definition(), factory_id);
}

}  // namespace

extern "C" {

// The descriptor and the entry announce CLAP 1.2.2 whatever the version of the headers.
const clap_plugin_entry_t clap_entry = {{1, 2, 2}, entry_init, entry_deinit, entry_get_factory};
}
