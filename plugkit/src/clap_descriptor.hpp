// The CLAP descriptor built from a PluginInfo: owned null-terminated copies of every text.
// Built once on the host's main thread; read-only afterwards.
#pragma once

#include "plugkit/plugin_info.hpp"

#include <clap/plugin.h>

#include <string>
#include <vector>

namespace plugkit {

class ClapDescriptor {
 public:
  // A text holding a null character is a build defect: the process stops with
  // "`<CONSTANT>` contained null bytes" on standard error.
  explicit ClapDescriptor(const PluginInfo& info);
  ClapDescriptor(const ClapDescriptor&) = delete;
  ClapDescriptor& operator=(const ClapDescriptor&) = delete;

  const clap_plugin_descriptor_t* get() const noexcept { return &descriptor_; }

 private:
  std::string id_;
  std::string name_;
  std::string vendor_;
  std::string url_;
  std::string manual_url_;
  std::string support_url_;
  std::string version_;
  std::string description_;
  std::vector<std::string> features_;
  // Pointers into features_, terminated by null.
  std::vector<const char*> feature_list_;
  clap_plugin_descriptor_t descriptor_{};
};

}  // namespace plugkit
