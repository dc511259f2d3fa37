#!/usr/bin/env bash
# The test command: installs dependencies, builds everything with tests and runs the whole
# suite (the signal suites again on the narrower loops), then again built with AddressSanitizer
# and UBSan; then the suites that run threads, real windows and the built plug-in with
# ThreadSanitizer, and each fuzz target for a while.
# QUARVENT_STRESS_SECONDS (60) sets the length of the stress run, QUARVENT_FUZZ_SECONDS (30)
# that of each fuzz target.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${QUARVENT_JOBS:-$(nproc)}"
export QUARVENT_STRESS_SECONDS="${QUARVENT_STRESS_SECONDS:-60}"

# Seconds each phase took, printed as it ends.
phase_start=$SECONDS
phase() {
  echo "phase $1: $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

"$ROOT/scripts/deps.sh"
phase deps

# The compiler cache (scripts/ccache_env.sh) keeps the objects of earlier runs outside the clone.
source "$ROOT/scripts/ccache_env.sh"

configure() {
  local dir="$1"; shift
  # -O2 with line tables only: quick to build on two cores.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DQUARVENT_BUILD_TESTS=ON -DQUARVENT_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    "${CCACHE_LAUNCHERS[@]}" "$@"
}

run_suite() {
  local name="$1" dir="$2"; shift 2
  configure "$dir" "$@"
  cmake --build "$dir" -j "$JOBS"
  phase "$name build"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600)
  phase "$name tests"
}

run_suite plain "$ROOT/build/test"
# The hot loops' narrower clones, which a processor with the wider ones never chooses: the
# signal suites and the organ's renders again with each cap.
for level in avx2 baseline; do
  for suite in "$ROOT"/build/test/sigwork/tests/sigwork_*_tests \
      "$ROOT/build/test/quarvent/tests/quarvent_notes_tests"; do
    SIGWORK_CPU_LEVEL="$level" "$suite" --gtest_brief=1
  done
done
phase "narrower loops"
if [[ "${QUARVENT_SKIP_SANITIZERS:-0}" != 1 ]]; then
  # -O1 for the sanitizer builds: a third less to compile than -O2, and the checks still see
  # what the optimiser would remove.
  SANITIZED_FLAGS="-O1 -g1 -DNDEBUG"
  # intercept_tls_get_addr=0: the __tls_get_addr interceptor of GCC's runtime up to 13 can
  # mistake the bytes before a dlopen()ed module's dynamic TLS block for an old glibc's block
  # header, and the leak checker's tracer then faults at exit on what it read ("Tracer caught
  # signal 11"), depending only on the memory layout. Leak checking stays on without it; drop
  # the option once the toolchain's runtime no longer has the fault.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite sanitize "$ROOT/build/sanitize" -DQUARVENT_SANITIZE=ON \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$SANITIZED_FLAGS"

  # Races: only the suites labelled "race" are built and run.
  configure "$ROOT/build/race" -DQUARVENT_SANITIZE_THREAD=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$SANITIZED_FLAGS"
  cmake --build "$ROOT/build/race" -j "$JOBS" --target quarvent_race_checked
  phase "race build"
  (cd "$ROOT/build/race" &&
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan.supp" \
      ctest --output-on-failure -j "$JOBS" --timeout 900 -L race)
  phase "race tests"

  "$ROOT/scripts/fuzz.sh" all "${QUARVENT_FUZZ_SECONDS:-30}"
  phase fuzz
fi
