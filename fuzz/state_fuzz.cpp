// libFuzzer target: saved states loaded into the built plug-in through one format's entry and
// the host's state stream. The build makes one executable per format and names it in
// QUARVENT_STATE_FORMAT (clap or vst3).

#include "state_load_check.hpp"

#include <cstddef>
#include <cstdint>

namespace {

constexpr integration::Format k_format = integration::Format::QUARVENT_STATE_FORMAT;

fuzz::StateLoadCheck& check() {
  static fuzz::StateLoadCheck instance(k_format);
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
