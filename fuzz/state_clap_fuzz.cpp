// libFuzzer target: saved states loaded into the built plug-in through its CLAP entry and
// the host's state stream.

#include "state_load_check.hpp"

#include <cstddef>
#include <cstdint>

namespace {

fuzz::StateLoadCheck& check() {
  static fuzz::StateLoadCheck instance(integration::Format::clap);
  return instance;
}

}  // namespace

// The instance is made before the first input, so the plug-in's coverage counts from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static_cast<void>(check());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check().run({data, size});
  return 0;
}
