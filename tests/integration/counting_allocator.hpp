// Counts operator new calls made on the current thread while a scope is open; the test host
// replaces the global allocation functions, so calls from inside the loaded plug-in count too.
// Test thread only.
#pragma once

#include <cstddef>

namespace integration {

class AllocationCounter {
 public:
  AllocationCounter() noexcept;
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations on this thread since construction.
  std::size_t count() const noexcept;

 private:
  std::size_t start_ = 0;
};

}  // namespace integration
