#pragma once
// Counts heap allocations made by the calling thread, so a test can assert that an
// audio-thread call allocates nothing.

#include <cstddef>

namespace sigwork::test {

// Allocations by this thread since the program started.
std::size_t allocation_count() noexcept;

}  // namespace sigwork::test
