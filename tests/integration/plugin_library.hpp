// A plug-in binary opened with dlopen and closed on destruction.
// Test thread only.
#pragma once

#include <string>

namespace integration {

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool is_open() const noexcept { return handle_ != nullptr; }
  const std::string& error() const noexcept { return error_; }
  // The exported symbol, or null.
  void* symbol(const char* name) const noexcept;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace integration
