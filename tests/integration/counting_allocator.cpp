/*
 * Routes the replaced global operator new and delete through malloc, aligned_alloc and free, and
 * tallies requests per thread. The tally moves only while the calling thread has an
 * AllocationCounter open, and each counter reports the growth since its own construction.
 */
#include "counting_allocator.hpp"

#include <cstdlib>
#include <new>

namespace {

// A depth rather than a flag, so closing an inner counter leaves an outer one counting.
thread_local int t_open_counters = 0;
thread_local std::size_t t_allocations = 0;

void* allocate(std::size_t size) {
  // Counted before malloc runs, so a request that then fails is included.
  if (t_open_counters > 0) ++t_allocations;
  // malloc(0) may return null, which would read here as out of memory.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  if (t_open_counters > 0) ++t_allocations;
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become 35 / 16 * 16 = 32.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void operator delete(void* p) noexcept {
  // free takes blocks from malloc and aligned_alloc alike, and ignores null.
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
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace integration {

AllocationCounter::AllocationCounter() noexcept : start_(t_allocations) {
  ++t_open_counters;
}

AllocationCounter::~AllocationCounter() {
  // Must run on the constructing thread, whose depth was raised.
  --t_open_counters;
}

std::size_t AllocationCounter::count() const noexcept {
  return t_allocations - start_;
}

}  // namespace integration
