#pragma once
// What the processor offers beyond baseline x86-64, for the few hot loops that are built a
// second time for AVX2 and chosen at run time. Asked off the audio thread (construction).

// A function marked SIGWORK_AVX2_CLONE is compiled for AVX2 with its callees inlined. No FMA:
// the clone performs the same IEEE operations as the baseline code, only in wider registers.
// Elsewhere the mark is empty and cpu_has_avx2() is false, so the clone is never chosen.
#if defined(__GNUC__) && defined(__x86_64__)
#define SIGWORK_AVX2_CLONE __attribute__((target("avx2"), flatten))
#else
#define SIGWORK_AVX2_CLONE
#endif

namespace sigwork {

bool cpu_has_avx2() noexcept;

}  // namespace sigwork
