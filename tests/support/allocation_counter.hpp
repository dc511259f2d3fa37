#pragma once
// Counts heap allocations made on the calling thread while a counter is alive, through
// replaced global operator new; a plug-in binary loaded by a test host that exports these
// (ENABLE_EXPORTS) allocates through them too. Test executables only.

#include <cstddef>

namespace test_support {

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

}  // namespace test_support
