#!/usr/bin/env bash
# Writes what a build renders into DIR: every benchmark scenario (organ_render_bench --dump)
# and both demo phrases through the built plug-in (quarvent-render --float).
# Usage: bench/dump_renders.sh BUILD_DIR DIR   (the build needs organ_render_bench,
# Quarvent.clap and quarvent-render)
set -euo pipefail
BUILD="$1"
OUT="$2"
mkdir -p "$OUT"
"$BUILD/bench/organ_render_bench" --dump="$OUT"
for model in continental compact; do
  "$BUILD/tools/render/quarvent-render" --plugin "$BUILD/Quarvent.clap" --model "$model" --float \
    "$OUT/demo-$model.wav" >/dev/null
done
