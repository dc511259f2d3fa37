// Sets flush-to-zero and denormals-are-zero for one process call and restores the old mode.
// Audio thread; a no-op where the CPU has no such mode.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace plugkit {

class DenormalGuard {
 public:
#if defined(__SSE__) || defined(_M_X64)
  DenormalGuard() noexcept : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | k_ftz | k_daz);
  }
  ~DenormalGuard() {
    _mm_setcsr(saved_);
  }
#else
  DenormalGuard() noexcept = default;
#endif
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
#if defined(__SSE__) || defined(_M_X64)
  static constexpr unsigned int k_ftz = 0x8000;
  static constexpr unsigned int k_daz = 0x0040;
  unsigned int saved_ = 0;
#endif
};

}  // namespace plugkit
