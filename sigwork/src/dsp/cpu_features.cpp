#include "sigwork/dsp/cpu_features.hpp"

#ifdef SIGWORK_CPU_LEVEL_FROM_ENV
#include <cstdlib>
#include <cstring>
#endif

namespace sigwork {

namespace {

enum class CpuLevel { baseline, avx2, avx512 };

// The widest clones the loops may choose. Test builds read a cap from SIGWORK_CPU_LEVEL
// ("baseline" or "avx2"), so that the suites also run the narrower loops on a processor that
// offers the wider ones; every level must render the same samples.
CpuLevel level_cap() noexcept {
#ifdef SIGWORK_CPU_LEVEL_FROM_ENV
  if (const char* level = std::getenv("SIGWORK_CPU_LEVEL")) {
    if (std::strcmp(level, "baseline") == 0) return CpuLevel::baseline;
    if (std::strcmp(level, "avx2") == 0) return CpuLevel::avx2;
  }
#endif
  return CpuLevel::avx512;
}

}  // namespace

bool cpu_has_avx2() noexcept {
#if defined(__GNUC__) && defined(__x86_64__)
  __builtin_cpu_init();
  return level_cap() >= CpuLevel::avx2 && __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool cpu_has_avx512() noexcept {
#if defined(__GNUC__) && defined(__x86_64__)
  __builtin_cpu_init();
  return level_cap() >= CpuLevel::avx512 && __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512dq");
#else
  return false;
#endif
}

}  // namespace sigwork
