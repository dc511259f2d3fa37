#!/usr/bin/env bash
# The test command: installs dependencies, builds everything with tests and
# runs the whole suite, then again built with AddressSanitizer and UBSan.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${QUARVENT_JOBS:-$(nproc)}"

"$ROOT/scripts/deps.sh"

run_suite() {
  local dir="$1"; shift
  # -O2 with line tables only: quick to build on two cores.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DQUARVENT_BUILD_TESTS=ON -DQUARVENT_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@"
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

run_suite "$ROOT/build/test"
if [[ "${QUARVENT_SKIP_SANITIZERS:-0}" != 1 ]]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp" \
    run_suite "$ROOT/build/sanitize" -DQUARVENT_SANITIZE=ON
fi
