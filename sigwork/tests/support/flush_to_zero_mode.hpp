#pragma once
// The floating-point mode a plug-in host runs the audio path in: flush-to-zero and
// denormals-are-zero, set for the scope and put back afterwards. Test thread only.

#include <xmmintrin.h>

namespace sigwork::test {

class FlushToZeroMode {
 public:
  FlushToZeroMode() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | k_ftz | k_daz); }
  ~FlushToZeroMode() { _mm_setcsr(saved_); }
  FlushToZeroMode(const FlushToZeroMode&) = delete;
  FlushToZeroMode& operator=(const FlushToZeroMode&) = delete;

 private:
  static constexpr unsigned int k_ftz = 0x8000;
  static constexpr unsigned int k_daz = 0x0040;
  unsigned int saved_;
};

}  // namespace sigwork::test
