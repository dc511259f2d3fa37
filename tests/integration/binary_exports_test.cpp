// The plug-in library exports exactly its six entry points.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Asks `nm` for the library's defined dynamic symbols and keeps their names. If the pipe can't be
// opened or `nm` prints nothing, the set is empty, so the comparison in the test fails instead of
// passing unnoticed.
std::set<std::string> defined_dynamic_symbols(const std::string& path) {
  const std::string command = "nm -D --defined-only '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> names;
  if (!pipe) return names;
  std::array<char, 512> line{};
  while (std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
    std::istringstream fields(line.data());
    std::string address, type, name;
    // A line like `0000000000001139 T clap_entry` yields `clap_entry`; a line with fewer than
    // three fields is skipped.
    if (fields >> address >> type >> name) names.insert(name);
  }
  return names;
}

TEST(PluginBinary, ExportsOnlyTheEntryPoints) {
  const std::set<std::string> expected = {"clap_entry", "ExitDll",     "GetPluginFactory",
                                          "InitDll",    "ModuleEntry", "ModuleExit"};
  for (const char* path : {QUARVENT_CLAP_PATH, QUARVENT_VST3_PATH}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(defined_dynamic_symbols(path), expected);
  }
}

}  // namespace
