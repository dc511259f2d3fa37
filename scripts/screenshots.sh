#!/usr/bin/env bash
# The README's pictures of the editor: builds the plug-in and its screenshot host in the test
# build (build/test, configured as scripts/test.sh does), opens the real editor on each page
# under Xvfb at 900 x 580 with a chord held, and writes docs/editor-organ.png and
# docs/editor-fx.png.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/test"

"$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DQUARVENT_BUILD_TESTS=ON -DQUARVENT_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build "$BUILD" --target quarvent_editor_screenshot

mkdir -p "$ROOT/docs"
for entry in "0 organ" "1 fx"; do
  read -r page name <<<"$entry"
  out="$ROOT/docs/editor-$name.png"
  SYNTH_PAGE="$page" "$BUILD/tests/integration/quarvent_editor_screenshot" "$out"
  echo "Wrote $out ($(stat -c %s "$out") bytes)"
done
