#pragma once
// Flush-to-zero and denormals-are-zero for the scope of one audio block: subnormal results and
// inputs become 0, so decaying filter states cost no slow-path arithmetic. Restores the
// previous floating-point mode on exit. Audio thread (the mode is per thread).

#include <cstdint>

namespace quarvent {

class DenormalGuard {
 public:
  DenormalGuard() noexcept;
  ~DenormalGuard();
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

  // Whether this thread flushes subnormals now (false where the processor offers no such
  // mode).
  static bool flushing() noexcept;

 private:
  std::uint32_t saved_ = 0;
};

}  // namespace quarvent
