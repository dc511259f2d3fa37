#pragma once
// Counts heap allocations made on the calling thread while a counter is alive, through
// replaced global operator new. Test executables only.

#include <cstddef>

namespace quarvent::test_support {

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

}  // namespace quarvent::test_support
