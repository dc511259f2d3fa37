#include "plugin_library.hpp"

#include <dlfcn.h>

namespace integration {

// RTLD_NODELETE keeps the library and its dependencies mapped after dlclose, as hosts usually
// do; what their static initialisers allocated then stays reachable for the leak checker.
PluginLibrary::PluginLibrary(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  if (handle_ == nullptr) error_ = dlerror();
}

PluginLibrary::~PluginLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* PluginLibrary::symbol(const char* name) const noexcept {
  return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}

}  // namespace integration
