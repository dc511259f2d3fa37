/*
 * Answers a VST3 host's questions about the plug-in and builds plug-in objects on request. The
 * descriptive calls reset the host's struct and then fill it from the PluginInfo of the one
 * definition the factory refers to. createInstance compares against the same class id that the
 * class infos publish, so the host passes back what it read there. vst3_create_factory hands the
 * factory out with one reference already held, and the release that drops the last reference
 * deletes it. Calls that build strings or objects run inside guarded, each with a failure result
 * as its fallback.
 */
#include "vst3_factory.hpp"

#include "abi_guard.hpp"
#include "plugkit/vst3_entry_point.hpp"
#include "vst3_iids.hpp"
#include "vst3_plugin.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace plugkit {

namespace {

using namespace Steinberg;

// N is deduced from the field itself, so the bound cannot drift from the struct. At most N - 1
// bytes are kept: a 64-byte field takes the first 63 and a terminator.
template <std::size_t N>
void copy_text(char8 (&destination)[N], const std::string& text) noexcept {
  std::snprintf(destination, N, "%s", text.c_str());
}

// The separator goes in only once something precedes it: "Fx" and "Delay" give "Fx|Delay", one
// part stands alone, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

tresult PLUGIN_API Vst3Factory::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // The three interfaces form one inheritance chain, so a single pointer serves all three
  // identifiers.
  if (!iid_equal(iid, k_iid_funknown) && !iid_equal(iid, k_iid_plugin_factory) &&
      !iid_equal(iid, k_iid_plugin_factory2)) {
    return kNoInterface;
  }
  *obj = static_cast<IPluginFactory2*>(this);
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API Vst3Factory::addRef() {
  return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API Vst3Factory::release() {
  // fetch_sub returns the count before the subtraction. The result is kept in a local because
  // refs_ no longer exists after the delete.
  const uint32 left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

tresult PLUGIN_API Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  return guarded("vst3 getFactoryInfo", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    const PluginInfo& plugin = definition_.info();
    *info = PFactoryInfo();
    copy_text(info->vendor, plugin.vendor);
    copy_text(info->url, plugin.url);
    copy_text(info->email, plugin.email);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
  });
}

tresult PLUGIN_API Vst3Factory::getClassInfo(int32 index, PClassInfo* info) {
  // Matches countClasses: 0 is the only valid index.
  if (index != 0 || info == nullptr) return kInvalidArgument;
  return guarded("vst3 getClassInfo", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    const PluginInfo& plugin = definition_.info();
    *info = PClassInfo();
    // The id is 16 raw bytes without a terminator and may contain zeros, so it is copied as
    // memory, not as text.
    std::memcpy(info->cid, plugin.vst3_class_id.data(), sizeof info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    copy_text(info->category, plugin.vst3_category);
    copy_text(info->name, plugin.name);
    return kResultOk;
  });
}

tresult PLUGIN_API Vst3Factory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (index != 0 || info == nullptr) return kInvalidArgument;
  return guarded("vst3 getClassInfo2", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    const PluginInfo& plugin = definition_.info();
    *info = PClassInfo2();
    std::memcpy(info->cid, plugin.vst3_class_id.data(), sizeof info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    copy_text(info->category, plugin.vst3_category);
    copy_text(info->name, plugin.name);
    info->classFlags = 0;
    copy_text(info->subCategories, joined(plugin.vst3_subcategories, '|'));
    copy_text(info->vendor, plugin.vendor);
    copy_text(info->version, plugin.version);
    copy_text(info->sdkVersion, plugin.vst3_sdk_version);
    return kResultOk;
  });
}

tresult PLUGIN_API Vst3Factory::createInstance(FIDString class_id, FIDString iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (class_id == nullptr || iid == nullptr ||
      std::memcmp(class_id, definition_.info().vst3_class_id.data(), 16) != 0) {
    return kNoInterface;
  }
  return guarded("vst3 createInstance", static_cast<tresult>(kResultFalse), [&]() -> tresult {
    auto* plugin = new Vst3Plugin(definition_);
    // queryInterface must take the host's reference before release drops the creator's, or the
    // object would be gone too early. With an unsupported iid no reference is added, and release
    // destroys the object.
    const tresult result = plugin->queryInterface(iid, obj);
    plugin->release();
    return result;
  });
}

bool vst3_module_init() noexcept {
  guarded_void("vst3 module init", [] { init_logging(); });
  // The module counts as loaded whatever becomes of the logging setup.
  return true;
}

void* vst3_create_factory(const PluginDefinition& definition) noexcept {
  return guarded("GetPluginFactory", static_cast<void*>(nullptr), [&] {
    // The inner cast fixes which interface the untyped pointer refers to.
    return static_cast<void*>(static_cast<IPluginFactory2*>(new Vst3Factory(definition)));
  });
}

}  // namespace plugkit
