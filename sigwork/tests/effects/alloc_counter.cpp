/*
 * Replaces the global operator new and delete so that each new on a thread raises that thread's
 * own count before calling malloc. The count is never reset, so callers compare readings taken
 * before and after the code under test.
 */
#include "alloc_counter.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t g_allocations = 0;

void* counted_alloc(std::size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would look like a failure here.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace sigwork::test {

std::size_t allocation_count() noexcept {
  return g_allocations;
}

}  // namespace sigwork::test

void* operator new(std::size_t size) {
  return counted_alloc(size);
}
void* operator new[](std::size_t size) {
  return counted_alloc(size);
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
