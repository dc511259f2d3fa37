/*
 * Prints both views by explicit length, since they need not be null-terminated, then aborts the
 * process.
 */
#include "fuzz_fault.hpp"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fault(std::string_view target, std::string_view what) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz
