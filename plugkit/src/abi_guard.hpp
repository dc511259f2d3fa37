// Keeps C++ exceptions from crossing into the host at every C ABI entry point.
// Any thread; allocation failure ends the process, other exceptions become the fallback result.
#pragma once

#include "plugkit/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace plugkit {

template <typename T, typename Fn>
T guarded(const char* entry, T fallback, Fn&& fn) noexcept {
  try {
    return fn();
  } catch (const std::bad_alloc&) {
    std::fputs("out of memory in a plug-in entry point\n", stderr);
    std::abort();
  } catch (const std::exception& error) {
    try {
      log(LogLevel::error, "plugkit::abi", std::string(entry) + ": " + error.what());
    } catch (...) {
    }
  } catch (...) {
  }
  return fallback;
}

template <typename Fn>
void guarded_void(const char* entry, Fn&& fn) noexcept {
  guarded(entry, 0, [&] {
    fn();
    return 0;
  });
}

}  // namespace plugkit
