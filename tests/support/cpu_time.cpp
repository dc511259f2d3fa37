#include "support/cpu_time.hpp"

#include <malloc.h>
#include <time.h>

namespace test_support {

std::chrono::nanoseconds thread_cpu_time() noexcept {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void release_free_memory() noexcept {
  malloc_trim(0);
}

}  // namespace test_support
