#!/usr/bin/env bash
# Runs one libFuzzer target for a while: scripts/fuzz.sh TARGET SECONDS
# TARGET is one of: state_clap state_vst3 preset_text midi_file param_text, or all: every
# target for SECONDS each, QUARVENT_JOBS (the number of processors) at a time.
# Builds it (Clang, coverage + AddressSanitizer + UBSan) in build/fuzz, starts from the seeds in
# fuzz/corpus/KIND (KIND: the target without its format, state for both state targets) with
# the dictionary fuzz/KIND.dict, and keeps what it finds in build/fuzz/corpus/TARGET, so a run
# picks up where the last one stopped. A crash, leak or fault leaves its input in
# build/fuzz/artifacts/ and ends with a non-zero status.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUARVENT_FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
JOBS="${QUARVENT_JOBS:-$(nproc)}"
TARGETS=(state_clap state_vst3 preset_text midi_file param_text)

if [[ $# -ne 2 || ! " ${TARGETS[*]} all " =~ " $1 " || ! $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 TARGET SECONDS   (TARGET: ${TARGETS[*]} all)" >&2
  exit 2
fi
seconds="$2"

source "$ROOT/scripts/ccache_env.sh"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  # -O1: quick to build, and the sanitizers still see what the optimiser would remove. Warnings
  # stay warnings: the GCC builds hold them as errors.
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUARVENT_FUZZ=ON -DQUARVENT_BUILD_TESTS=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" "${CCACHE_LAUNCHERS[@]}"
fi
# fuzz_one TARGET: runs the built target for $seconds.
fuzz_one() {
  local target="$1" kind corpus before dict
  kind="${target%_clap}"
  kind="${kind%_vst3}"
  corpus="$BUILD/corpus/$target"
  mkdir -p "$corpus" "$BUILD/artifacts"
  dict=()
  [[ -f "$ROOT/fuzz/$kind.dict" ]] && dict=("-dict=$ROOT/fuzz/$kind.dict")
  before=$(find "$corpus" -type f | wc -l)
  echo "fuzz $target: ${seconds} s from $before inputs found before and the seeds"
  # Without the __tls_get_addr interceptor, as every run that checks leaks here (the reason is
  # in scripts/test.sh); leaks are still checked.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
    "$BUILD/fuzz/quarvent_fuzz_$target" -max_total_time="$seconds" -timeout=25 \
    -print_final_stats=1 -print_funcs=0 -artifact_prefix="$BUILD/artifacts/$target-" "${dict[@]}" \
    "$corpus" "$ROOT/fuzz/corpus/$kind"
  echo "fuzz $target: corpus $before -> $(find "$corpus" -type f | wc -l) inputs, nothing found"
}

if [[ "$1" != all ]]; then
  cmake --build "$BUILD" -j "$JOBS" --target "quarvent_fuzz_$1"
  fuzz_one "$1"
  exit
fi
# Each run takes one processor for its whole length: JOBS of them at once, each printing its
# report when it ends.
cmake --build "$BUILD" -j "$JOBS" --target quarvent_fuzz_targets
echo "fuzz: targets built after $SECONDS s"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed=0
for ((first = 0; first < ${#TARGETS[@]}; first += JOBS)); do
  batch=("${TARGETS[@]:first:JOBS}")
  pids=()
  for target in "${batch[@]}"; do
    fuzz_one "$target" >"$logs/$target" 2>&1 &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    wait "${pids[$i]}" || failed=1
    cat "$logs/${batch[$i]}"
  done
done
exit "$failed"
