/*
 * Replaces the global operator new and delete so that tests can count allocations or make them
 * fail. The throwing forms go straight to counted_alloc, while the non-throwing ones turn its
 * exception into null; the deletes all end in free. Two thread-local numbers carry the state: a
 * running total that is never reset, and the total past which allocation fails. AllocationCounter
 * remembers the total at its start, and AllocationFailure moves the limit for its scope.
 */
#include "support/allocation_counter.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Per thread, so other threads' allocations neither count nor fail, and no locking is needed.
thread_local std::size_t t_allocations = 0;
// Allocations past this count fail.
thread_local std::size_t t_failing_after = SIZE_MAX;

void* counted_alloc(std::size_t size, std::size_t align) {
  // Counts before testing, so a refused attempt is counted too. With the total at 10 and 2
  // allowed, the limit is 12: attempts 11 and 12 pass, and 13 throws.
  if (++t_allocations > t_failing_after) throw std::bad_alloc();
  // malloc(0) may return null, which would be taken for exhausted memory below.
  if (size == 0) size = 1;
  // Over-aligned sizes are rounded up to a multiple of the alignment for aligned_alloc: 100 bytes
  // at 64 become 163 / 64 * 64 = 128.
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (size + align - 1) / align * align)
                : std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  return counted_alloc(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size) {
  return counted_alloc(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t align) {
  return counted_alloc(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return counted_alloc(size, static_cast<std::size_t>(align));
}
// The non-throwing forms (std::stable_sort's buffer) must come from the same heap as the
// deletes below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(size, alignof(std::max_align_t));
  } catch (const std::bad_alloc&) {
    // The function is noexcept, so an escaping bad_alloc would terminate the process.
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(size, static_cast<std::size_t>(align));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return operator new(size, align, tag);
}
// Called when a constructor throws inside a non-throwing new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
// free takes memory from both malloc and aligned_alloc, so the sized and aligned forms can ignore
// their extra arguments.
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

namespace test_support {

AllocationCounter::AllocationCounter() noexcept : start_(t_allocations) {}
AllocationCounter::~AllocationCounter() = default;

std::size_t AllocationCounter::count() const noexcept {
  return t_allocations - start_;
}

AllocationFailure::AllocationFailure(std::size_t allowed) noexcept
    : previous_limit_(t_failing_after) {
  // Clamps instead of wrapping: a huge `allowed` would otherwise overflow to a small limit and
  // fail at once.
  t_failing_after = allowed > SIZE_MAX - t_allocations ? SIZE_MAX : t_allocations + allowed;
}
AllocationFailure::~AllocationFailure() {
  // Puts back the enclosing limit, so nested objects must end in reverse order of creation; an
  // inner one replaces the outer limit while it lives.
  t_failing_after = previous_limit_;
}

}  // namespace test_support
