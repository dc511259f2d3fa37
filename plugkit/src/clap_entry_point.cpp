/*
 * Answers the host's entry calls and hands out the factory for one plug-in. The entry's definition
 * is stored on the first factory request, the descriptor is built from it when first needed, and
 * each created instance refers to both. The order matters: the descriptor dereferences the stored
 * definition, which is set before the factory table is returned. The state is a function-local
 * static shared by all instances.
 */
#include "plugkit/clap_entry_point.hpp"

#include "abi_guard.hpp"
#include "clap_descriptor.hpp"
#include "clap_plugin.hpp"
#include "plugkit/log.hpp"

#include <clap/plugin-factory.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace plugkit {

namespace {

// One library serves one plug-in: the definition its entry passed in, and the descriptor built
// from it on the first request.
struct FactoryState {
  std::once_flag definition_once;
  const PluginDefinition* definition = nullptr;
  std::once_flag descriptor_once;
  std::unique_ptr<ClapDescriptor> descriptor;
};

FactoryState& factory_state() {
  static FactoryState state;
  return state;
}

// Needs the definition to be set already; k_factory is only given out after that. If building
// throws, call_once stays open and the next call tries again.
const ClapDescriptor& descriptor() {
  FactoryState& state = factory_state();
  std::call_once(state.descriptor_once, [&state] {
    state.descriptor = std::make_unique<ClapDescriptor>(state.definition->info());
  });
  return *state.descriptor;
}

const clap_plugin_factory_t k_factory = {
    [](const clap_plugin_factory_t*) noexcept -> std::uint32_t { return 1; },
    [](const clap_plugin_factory_t*, std::uint32_t index) noexcept {
      // The count above is 1, so index 0 is the sole valid one and others give null.
      return guarded("clap get_plugin_descriptor",
                     static_cast<const clap_plugin_descriptor_t*>(nullptr),
                     [&] { return index == 0 ? descriptor().get() : nullptr; });
    },
    [](const clap_plugin_factory_t*, const clap_host_t* host, const char* plugin_id) noexcept {
      return guarded("clap create_plugin", static_cast<const clap_plugin_t*>(nullptr),
                     [&]() -> const clap_plugin_t* {
                       const ClapDescriptor& desc = descriptor();
                       if (host == nullptr || plugin_id == nullptr ||
                           std::strcmp(plugin_id, desc.get()->id) != 0) {
                         return nullptr;
                       }
                       // Ownership passes to the host: the instance deletes itself when the host
                       // calls the destroy callback of the returned struct.
                       auto* plugin = new ClapPlugin(host, desc, *factory_state().definition);
                       return plugin->clap();
                     });
    },
};

}  // namespace

bool clap_entry_init(const char* plugin_path) noexcept {
  static_cast<void>(plugin_path);
  guarded_void("clap_entry init", [] { init_logging(); });
  return true;
}

const void* clap_entry_get_factory(const PluginDefinition& definition,
                                   const char* factory_id) noexcept {
  if (factory_id == nullptr || std::strcmp(factory_id, CLAP_PLUGIN_FACTORY_ID) != 0) {
    return nullptr;
  }
  FactoryState& state = factory_state();
  // Only the first definition is kept, and by address, so it must outlive every later factory call
  // and instance.
  std::call_once(state.definition_once, [&] { state.definition = &definition; });
  return &k_factory;
}

}  // namespace plugkit
