#pragma once
// Counts heap allocations made through operator new while a scope is armed, so tests can
// show that a unit's per-sample processing never allocates. Test thread only.

#include <cstddef>

namespace sigwork::test {

// Number of operator new calls since the last construction of an AllocationScope on this
// thread, while one is alive.
class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  AllocationScope(const AllocationScope&) = delete;
  AllocationScope& operator=(const AllocationScope&) = delete;

  std::size_t count() const;
};

}  // namespace sigwork::test
