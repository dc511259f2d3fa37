#pragma once
// The processor time a thread has used, for the tests that compare what work costs. Unlike the
// wall clock, it does not count the time another process holds the same core. Test threads only.

#include <algorithm>
#include <chrono>
#include <cmath>

namespace test_support {

// The processor time the calling thread has used so far.
std::chrono::nanoseconds thread_cpu_time() noexcept;
// The processor time all the process's threads have used so far.
std::chrono::nanoseconds process_cpu_time() noexcept;

// Hands the heap's free pages back to the system, so that the next piece of work pays for the
// first touch of every page it uses, however much or little memory it needs.
void release_free_memory() noexcept;

// The least processor time, in seconds, that one of `runs` calls of `work` took: the run least
// disturbed by interrupts, cold caches and the machine's other work.
template <class Work>
double fastest_cpu_seconds(int runs, Work&& work) {
  double fastest = INFINITY;
  for (int run = 0; run < runs; ++run) {
    release_free_memory();
    const std::chrono::nanoseconds start = thread_cpu_time();
    work();
    fastest = std::min(fastest, std::chrono::duration<double>(thread_cpu_time() - start).count());
  }
  return fastest;
}

}  // namespace test_support
