/*
 * Replaces the global operator new and delete, counting calls to new only while the calling thread
 * is armed. An AllocationScope arms the thread for its lifetime, and memory comes from malloc
 * either way.
 */
#include "effects/allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local bool armed = false;
thread_local std::size_t allocations = 0;

void* counted_allocation(std::size_t size) {
  if (armed) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return counted_allocation(size);
}
void* operator new[](std::size_t size) {
  return counted_allocation(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace sigwork::test {

// The flag and count are shared per thread, so scopes must not nest: an inner one zeroes the
// outer's count and disarms it on exit.
AllocationScope::AllocationScope() {
  allocations = 0;
  armed = true;
}

AllocationScope::~AllocationScope() {
  armed = false;
}

std::size_t AllocationScope::count() const {
  return allocations;
}

}  // namespace sigwork::test
