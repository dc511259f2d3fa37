// A CLAP binary that stands in for a plug-in gone wrong, for the tool's edges: its entry does
// what QUARVENT_STAND_IN says when the host initialises it or asks for its factory. Host's main
// thread.
//   refuse    the entry's init fails
//   empty     the entry has no plug-in factory
//   abort     the process aborts, as a plug-in does when its memory runs out
//   segv      a write into the first page, which is never mapped, faults
//   overflow  endless recursion overflows the stack

#include <clap/entry.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string_view mode() {
  const char* text = std::getenv("QUARVENT_STAND_IN");
  return text != nullptr ? text : "";
}

// Read through volatile, so that the compiler sees neither the fault nor the end coming. Not null,
// which the sanitizers' checks would report before the fault.
volatile std::uintptr_t g_unmapped_address = 64;
volatile int g_depth_limit = -1;

int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == g_depth_limit) return frame[0];
  return recurse(depth + 1) + frame[0];
}

bool init(const char*) {
  const std::string_view chosen = mode();
  if (chosen == "abort") std::abort();
  if (chosen == "segv") *reinterpret_cast<volatile int*>(g_unmapped_address) = 1;
  if (chosen == "overflow") return recurse(0) != 0;
  return chosen != "refuse";
}

void deinit() {}

const void* get_factory(const char*) {
  return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const clap_plugin_entry clap_entry = {CLAP_VERSION, init, deinit, get_factory};
