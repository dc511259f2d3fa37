#pragma once
// Counts heap allocations made on the calling thread while a counter is alive, or makes them
// fail, through replaced global operator new; a plug-in binary loaded by a test host that exports
// these (ENABLE_EXPORTS) allocates through them too. Test executables only.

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

// While alive, every allocation on the calling thread after the first `allowed` fails, as when
// memory runs out: operator new throws std::bad_alloc, its non-throwing forms return null.
class AllocationFailure {
 public:
  explicit AllocationFailure(std::size_t allowed) noexcept;
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

 private:
  std::size_t previous_limit_ = 0;
};

}  // namespace test_support
