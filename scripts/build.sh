#!/usr/bin/env bash
# The main job: installs dependencies, builds the plug-ins in Release,
# installs them for the current user and renders a demo through them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUARVENT_BUILD_DIR:-$ROOT/build/release}"

"$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVENT_BUILD_TESTS=OFF
cmake --build "$BUILD"

mkdir -p "$HOME/.clap" "$HOME/.vst3"
install -m 755 "$BUILD/Quarvent.clap" "$HOME/.clap/Quarvent.clap"
rm -rf "$HOME/.vst3/Quarvent.vst3"
cp -r "$BUILD/Quarvent.vst3" "$HOME/.vst3/Quarvent.vst3"
echo "Installed $HOME/.clap/Quarvent.clap"
echo "Installed $HOME/.vst3/Quarvent.vst3"

# Proof that the installed plug-in plays: the demo phrase of each model on its Init sound, in
# float samples since the organ may peak above full scale (up to +12 dBFS).
for demo in "continental init" "compact compact_init"; do
  read -r model preset <<<"$demo"
  "$BUILD/tools/render/quarvent-render" --plugin "$HOME/.clap/Quarvent.clap" --model "$model" \
    --preset "$preset" --float "$ROOT/demo-$model.wav"
done
echo "Demo renders: $ROOT/demo-continental.wav $ROOT/demo-compact.wav"
