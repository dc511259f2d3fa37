#!/usr/bin/env bash
# Installs the build and test dependencies (Debian 12) and fetches the pinned
# font packages into a cache outside the source tree. Safe to run repeatedly.
set -euo pipefail

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  dpf-source juce-modules-source-data
  libcairo2-dev libfreetype-dev libharfbuzz-dev
  libx11-dev libxext-dev libxcursor-dev libxrandr-dev libxfixes-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libfftw3-dev
  xvfb xauth imagemagick libxtst-dev
  clang libclang-rt-14-dev
  locales
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# A locale with a decimal comma, so the tests that prove number texts ignore the process
# locale can run.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

if ! command -v npm >/dev/null 2>&1; then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq npm
fi

# Fonts: package name, tarball name, SHA-256 of the tarball.
FONT_CACHE="${QUARVENT_FONT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarvent/fonts}"
FONTS=(
  "geist@1.10.0 geist-1.10.0.tgz 99d857a86c158a2b509beabc19cf3a2fc06526baf915a39d760a2a7f8c450d56"
  "@phosphor-icons/web@2.1.2 phosphor-icons-web-2.1.2.tgz 40e3096099ca818c047979cece6a3764944d5200c67b64092f7bcd8bcd1d2b08"
)
mkdir -p "$FONT_CACHE"
for entry in "${FONTS[@]}"; do
  read -r spec tarball sum <<<"$entry"
  if [[ -f "$FONT_CACHE/$tarball" ]] && echo "$sum  $FONT_CACHE/$tarball" | sha256sum -c --quiet - 2>/dev/null; then
    continue
  fi
  rm -f "$FONT_CACHE/$tarball"
  (cd "$FONT_CACHE" && npm pack --silent "$spec" >/dev/null)
  if ! echo "$sum  $FONT_CACHE/$tarball" | sha256sum -c --quiet -; then
    echo "deps: checksum mismatch for $spec" >&2
    rm -f "$FONT_CACHE/$tarball"
    exit 1
  fi
done
