// Host conformance, library: scanning both binaries through their entry points is fast, binds
// every symbol at load, answers only exact identifiers and describes the plug-in consistently.

#include "plugin_library.hpp"
#include "support/cpu_time.hpp"
#include "vst3_test_host.hpp"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/version.h>
#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace integration {
namespace {

using namespace Steinberg;
using GetFactoryFn = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryFn = bool (*)(void*);
using ModuleExitFn = bool (*)();

constexpr const char* k_clap_id = "com.morvantis.quarvent";

struct Identity {
  std::string name;
  std::string vendor;
  std::string version;
  std::vector<std::string> categories;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

::testing::AssertionResult distinct_and_named(const std::vector<std::string>& items) {
  std::set<std::string> seen;
  for (const std::string& item : items) {
    if (item.empty()) return ::testing::AssertionFailure() << "an empty entry";
    if (!seen.insert(item).second) return ::testing::AssertionFailure() << "duplicate " << item;
  }
  return ::testing::AssertionSuccess();
}

// Load, entry, factory and descriptor of the CLAP binary, as a host's scan does it.
Identity scan_clap(void* handle) {
  const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
  EXPECT_NE(entry, nullptr);
  if (entry == nullptr) return {};
  EXPECT_TRUE(clap_version_is_compatible(entry->clap_version));
  EXPECT_TRUE(entry->init(QUARVENT_CLAP_PATH));
  const auto* factory =
      static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  Identity identity;
  EXPECT_NE(factory, nullptr);
  if (factory != nullptr) {
    EXPECT_EQ(factory->get_plugin_count(factory), 1U);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    EXPECT_NE(d, nullptr);
    if (d != nullptr) {
      EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
      for (const char* field : {d->url, d->manual_url, d->support_url, d->description}) {
        EXPECT_NE(field, nullptr);
      }
      EXPECT_STREQ(d->id, k_clap_id);
      identity = {d->name, d->vendor, d->version, {}};
      EXPECT_NE(d->features, nullptr);
      for (const char* const* f = d->features; f != nullptr && *f != nullptr; ++f) {
        identity.categories.emplace_back(*f);
      }
    }
  }
  entry->deinit();
  return identity;
}

// Module entry, factory and class infos of the VST3 binary, as a host's scan does it.
Identity scan_vst3(void* handle) {
  const auto module_entry = reinterpret_cast<ModuleEntryFn>(dlsym(handle, "ModuleEntry"));
  const auto module_exit = reinterpret_cast<ModuleExitFn>(dlsym(handle, "ModuleExit"));
  const auto get_factory = reinterpret_cast<GetFactoryFn>(dlsym(handle, "GetPluginFactory"));
  EXPECT_TRUE(module_entry != nullptr && module_exit != nullptr && get_factory != nullptr);
  if (module_entry == nullptr || module_exit == nullptr || get_factory == nullptr) return {};
  EXPECT_TRUE(module_entry(handle));
  IPluginFactory* factory = get_factory();
  Identity identity;
  EXPECT_NE(factory, nullptr);
  if (factory != nullptr) {
    PFactoryInfo info;
    EXPECT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_EQ(factory->countClasses(), 1);
    void* raw = nullptr;
    EXPECT_EQ(factory->queryInterface(IPluginFactory2_iid, &raw), kResultOk);
    if (auto* factory2 = static_cast<IPluginFactory2*>(raw)) {
      PClassInfo2 c;
      EXPECT_EQ(factory2->getClassInfo2(0, &c), kResultOk);
      EXPECT_STREQ(c.category, kVstAudioEffectClass);
      EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
      EXPECT_STREQ(c.vendor, info.vendor);
      identity = {c.name, c.vendor, c.version, split(c.subCategories, '|')};
      factory2->release();
    }
    factory->release();
  }
  EXPECT_TRUE(module_exit());
  return identity;
}

// Milliseconds of processor time one scan takes in a fresh child process, where nothing of the
// plug-in is loaded yet (what other processes take of the machine does not count, nor waiting for
// the disk); none when the library does not load with immediate binding (which fails on any
// unresolved symbol).
std::optional<long> cold_scan_ms(const char* path, Identity (*scan)(void*)) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const std::chrono::nanoseconds start = test_support::process_cpu_time();
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) scan(handle);
    const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        test_support::process_cpu_time() - start)
                        .count();
    const bool written = write(fds[1], &ms, sizeof ms) == static_cast<ssize_t>(sizeof ms);
    // No exit handlers: the child leaves the leak check and the test report to its parent.
    _exit(handle != nullptr && written ? 0 : 1);
  }
  close(fds[1]);
  long ms = -1;
  const bool got = child > 0 && read(fds[0], &ms, sizeof ms) == static_cast<ssize_t>(sizeof ms);
  close(fds[0]);
  int status = 1;
  if (child > 0) waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return ms;
}

TEST(ConformanceLibrary, ScansFastWithEverySymbolBoundAtLoad) {
#ifdef QUARVENT_THREAD_SANITIZED
  // The scan runs in a forked child that starts threads, which ThreadSanitizer cannot follow;
  // the load time is the other builds' to measure.
  GTEST_SKIP() << "not under ThreadSanitizer";
#endif
  struct Case {
    const char* label;
    const char* path;
    Identity (*scan)(void*);
  };
  const Case cases[] = {{"clap", QUARVENT_CLAP_PATH, scan_clap},
                        {"vst3", QUARVENT_VST3_PATH, scan_vst3}};
  // The fastest of a few cold scans. A scan takes 3 to 7 ms; the sanitizer runtime slows loading
  // ten times over (75 to 85 ms).
  constexpr int k_attempts = 5;
#ifdef QUARVENT_SANITIZED
  constexpr long k_budget_ms = 1000;
#else
  constexpr long k_budget_ms = 100;
#endif
  std::vector<Identity> identities;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    long fastest = std::numeric_limits<long>::max();
    for (int attempt = 0; attempt < k_attempts; ++attempt) {
      const std::optional<long> ms = cold_scan_ms(c.path, c.scan);
      ASSERT_TRUE(ms.has_value()) << "the library does not load with immediate binding";
      fastest = std::min(fastest, *ms);
    }
    EXPECT_LT(fastest, k_budget_ms);
    // Kept mapped after dlclose, as hosts do: what its dependencies allocated when they were
    // loaded stays reachable for the leak checker.
    void* handle = dlopen(c.path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(handle, nullptr) << dlerror();
    identities.push_back(c.scan(handle));
    dlclose(handle);
  }
  // Both formats name the same plug-in, each with distinct categories.
  ASSERT_EQ(identities.size(), 2U);
  EXPECT_EQ(identities[0].name, "Quarvent");
  for (const Identity& identity : identities) {
    EXPECT_EQ(identity.name, identities[0].name);
    EXPECT_EQ(identity.vendor, identities[0].vendor);
    EXPECT_EQ(identity.version, identities[0].version);
    EXPECT_FALSE(identity.vendor.empty());
    EXPECT_FALSE(identity.version.empty());
    EXPECT_TRUE(distinct_and_named(identity.categories));
    EXPECT_FALSE(identity.categories.empty());
  }
  EXPECT_EQ(identities[0].categories.front(), "instrument");
  EXPECT_EQ(identities[1].categories.front(), "Instrument");
}

TEST(ConformanceLibrary, ClapAnswersOnlyExactIdentifiers) {
  PluginLibrary library(QUARVENT_CLAP_PATH);
  ASSERT_TRUE(library.is_open()) << library.error();
  const auto* entry = static_cast<const clap_plugin_entry_t*>(library.symbol("clap_entry"));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->init(QUARVENT_CLAP_PATH));
  const char* factory_ids[] = {"clap.plugin-factory.",  "clap.plugin-factory\n",
                               "clap.plugin-factory\t", "clap.plugin-factoryy",
                               "clap.plugin",           "clap.unknown-factory"};
  for (const char* id : factory_ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(entry->get_factory(id), nullptr);
  }
  const auto* factory =
      static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 0xFFFFFFFFU), nullptr);
  clap_host_t host{};
  host.clap_version = CLAP_VERSION;
  host.name = "scan";
  host.version = "1";
  host.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
  const std::string exact = k_clap_id;
  const std::string plugin_ids[] = {
      exact + " ", exact + "x", exact + ".", exact.substr(0, 20), "COM.MORVANTIS.QUARVENT",
      " " + exact};
  for (const std::string& id : plugin_ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(factory->create_plugin(factory, &host, id.c_str()), nullptr);
  }
  entry->deinit();
}

TEST(ConformanceLibrary, Vst3CreatesOnlyItsExactClass) {
  PluginLibrary library(QUARVENT_VST3_PATH);
  ASSERT_TRUE(library.is_open()) << library.error();
  const auto module_entry = reinterpret_cast<ModuleEntryFn>(library.symbol("ModuleEntry"));
  const auto get_factory = reinterpret_cast<GetFactoryFn>(library.symbol("GetPluginFactory"));
  ASSERT_TRUE(module_entry != nullptr && get_factory != nullptr);
  ASSERT_TRUE(module_entry(nullptr));
  IPluginFactory* factory = get_factory();
  ASSERT_NE(factory, nullptr);
  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  EXPECT_NE(factory->getClassInfo(-1, &info), kResultOk);
  EXPECT_NE(factory->getClassInfo(1, &info), kResultOk);
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  struct Case {
    const char* label;
    int byte;  // the byte of the class id to change, or -1 for all zeros
  };
  const Case cases[] = {{"last byte", 15}, {"first byte", 0}, {"all zeros", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char cid[16];
    std::memcpy(cid, info.cid, sizeof cid);
    if (c.byte < 0) {
      std::memset(cid, 0, sizeof cid);
    } else {
      cid[c.byte] = static_cast<char>(cid[c.byte] ^ 0x20);
    }
    void* object = reinterpret_cast<void*>(&info);
    EXPECT_NE(factory->createInstance(cid, Vst::IComponent_iid, &object), kResultOk);
    EXPECT_EQ(object, nullptr);
  }
  void* object = nullptr;
  ASSERT_EQ(factory->createInstance(info.cid, Vst::IComponent_iid, &object), kResultOk);
  static_cast<FUnknown*>(object)->release();
  factory->release();
  const auto module_exit = reinterpret_cast<ModuleExitFn>(library.symbol("ModuleExit"));
  ASSERT_NE(module_exit, nullptr);
  EXPECT_TRUE(module_exit());
}

}  // namespace
}  // namespace integration
