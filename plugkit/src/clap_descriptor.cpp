/*
 * Turns a plug-in's identity into the C descriptor CLAP hosts read. The strings are copied into
 * members first and the descriptor then points into them, so its pointers hold only while those
 * members stay alive and unchanged.
 */
#include "clap_descriptor.hpp"

#include <cstdio>
#include <cstdlib>

namespace plugkit {

namespace {

// A C string ends at its first null, so a text containing one would reach the host cut short; the
// process aborts instead, naming the constant.
std::string checked_copy(const std::string& text, const char* constant) {
  if (text.find('\0') != std::string::npos) {
    std::fprintf(stderr, "`%s` contained null bytes\n", constant);
    std::abort();
  }
  return text;
}

}  // namespace

ClapDescriptor::ClapDescriptor(const PluginInfo& info)
    : id_(checked_copy(info.clap_id, "CLAP_ID")),
      name_(checked_copy(info.name, "NAME")),
      vendor_(checked_copy(info.vendor, "VENDOR")),
      url_(checked_copy(info.url, "URL")),
      manual_url_(checked_copy(info.clap_manual_url, "CLAP_MANUAL_URL")),
      support_url_(checked_copy(info.clap_support_url, "CLAP_SUPPORT_URL")),
      version_(checked_copy(info.version, "VERSION")),
      description_(checked_copy(info.clap_description, "CLAP_DESCRIPTION")) {
  for (const std::string& feature : info.clap_features) {
    features_.push_back(checked_copy(feature, "CLAP_FEATURES"));
  }
  // Runs after features_ is complete, because growth can relocate its strings and invalidate
  // pointers taken earlier.
  for (const std::string& feature : features_) feature_list_.push_back(feature.c_str());
  // The null ends the list; without features it is the sole entry.
  feature_list_.push_back(nullptr);

  descriptor_.clap_version = {info.clap_version[0], info.clap_version[1], info.clap_version[2]};
  descriptor_.id = id_.c_str();
  descriptor_.name = name_.c_str();
  descriptor_.vendor = vendor_.c_str();
  descriptor_.url = url_.c_str();
  descriptor_.manual_url = manual_url_.c_str();
  descriptor_.support_url = support_url_.c_str();
  descriptor_.version = version_.c_str();
  descriptor_.description = description_.c_str();
  descriptor_.features = feature_list_.data();
}

}  // namespace plugkit
