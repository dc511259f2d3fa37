#pragma once
// What the processor offers beyond baseline x86-64, for the few hot loops that are built a
// second time for AVX2 and chosen at run time. Asked off the audio thread (at construction
// or when the library loads). Builds with the tests read a cap on the answers from
// SIGWORK_CPU_LEVEL, so that the suites can run the narrower loops too.

// A function marked SIGWORK_AVX2_CLONE is compiled for AVX2 with its callees inlined. No FMA:
// the clone performs the same IEEE operations as the baseline code, only in wider registers.
// Elsewhere the mark is empty and cpu_has_avx2() is false, so the clone is never chosen.
// SIGWORK_AVX512_CLONE does the same for AVX-512F and DQ; sigwork is built with
// -ffp-contract=off, so the fused multiply-add that AVX-512F brings is never used either.
#if defined(__GNUC__) && defined(__x86_64__)
#define SIGWORK_AVX2_CLONE __attribute__((target("avx2"), flatten))
#define SIGWORK_AVX512_CLONE __attribute__((target("avx512f,avx512dq"), flatten))
#else
#define SIGWORK_AVX2_CLONE
#define SIGWORK_AVX512_CLONE
#endif

namespace sigwork {

bool cpu_has_avx2() noexcept;
bool cpu_has_avx512() noexcept;  // AVX-512F and DQ

}  // namespace sigwork
