# Sourced by the build scripts: sets CCACHE_LAUNCHERS, the CMake options that put ccache in
# front of the compilers when it is installed (none otherwise). The cache lives outside the
# clone (ccache's own default, ~/.cache/ccache, unless CCACHE_DIR says otherwise), so a fresh
# clone reuses the objects of the last run. Paths are hashed relative to the clone and without
# the build directory, so that clones in other places hit the same entries.
CCACHE_LAUNCHERS=()
if command -v ccache >/dev/null 2>&1 && [[ "${QUARVENT_CCACHE:-1}" != 0 ]]; then
  CCACHE_LAUNCHERS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  # The libraries' precompiled standard headers (cmake/Precompiled.cmake).
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  # Four builds of the whole tree, the sanitizer ones with their larger objects.
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
fi
