/*
 * Makes the processor treat denormal floats as zero while a guard object lives, then puts the
 * earlier mode back. Without SSE2 the mode accessors are stubs, so a guard changes nothing and
 * flushing() is false.
 */
#include "quarvent/denormal_guard.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace quarvent {
namespace {

// MXCSR flush-to-zero (bit 15) and denormals-are-zero (bit 6).
constexpr std::uint32_t k_flush_bits = 0x8040;

#if defined(__SSE2__) || defined(_M_X64)
constexpr bool k_has_flush_mode = true;
std::uint32_t read_mode() noexcept {
  return _mm_getcsr();
}
void write_mode(std::uint32_t mode) noexcept {
  _mm_setcsr(mode);
}
#else
constexpr bool k_has_flush_mode = false;
std::uint32_t read_mode() noexcept {
  return 0;
}
void write_mode(std::uint32_t) noexcept {}
#endif

}  // namespace

DenormalGuard::DenormalGuard() noexcept : saved_(read_mode()) {
  // OR keeps the other MXCSR bits, such as rounding and exception masks, as they were.
  write_mode(saved_ | k_flush_bits);
}

DenormalGuard::~DenormalGuard() {
  // Restores the whole saved value, so an inner guard that ends leaves an outer guard's flushing
  // on.
  write_mode(saved_);
}

bool DenormalGuard::flushing() noexcept {
  return k_has_flush_mode && (read_mode() & k_flush_bits) == k_flush_bits;
}

}  // namespace quarvent
