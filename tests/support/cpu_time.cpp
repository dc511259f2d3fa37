/*
 * Reads the POSIX CPU clocks of the calling thread and of the process through one helper, and
 * trims glibc's malloc heap.
 */
#include "support/cpu_time.hpp"

#include <malloc.h>
#include <time.h>

namespace test_support {

namespace {

std::chrono::nanoseconds cpu_time_of(clockid_t clock) noexcept {
  timespec now{};
  clock_gettime(clock, &now);
  // 2 s and 500000000 ns give 2500000000 ns.
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

std::chrono::nanoseconds thread_cpu_time() noexcept {
  return cpu_time_of(CLOCK_THREAD_CPUTIME_ID);
}

std::chrono::nanoseconds process_cpu_time() noexcept {
  return cpu_time_of(CLOCK_PROCESS_CPUTIME_ID);
}

void release_free_memory() noexcept {
  // Zero asks for no spare space to be kept at the top of the heap.
  malloc_trim(0);
}

}  // namespace test_support
