# Dependency lookup. Everything comes from Debian packages (scripts/deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(QUARVENT_CLAP_INCLUDE_DIR "/usr/share/dpf/distrho/src" CACHE PATH "Directory holding clap/clap.h")
set(QUARVENT_VST3_SDK_DIR "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Directory holding pluginterfaces/")
set(QUARVENT_PUGL_DIR "/usr/share/dpf/dgl/src/pugl-upstream" CACHE PATH "Pugl source tree")
set(QUARVENT_FONT_CACHE "$ENV{HOME}/.cache/quarvent/fonts" CACHE PATH "Cache of the pinned font packages")
if(DEFINED ENV{QUARVENT_FONT_CACHE})
  set(QUARVENT_FONT_CACHE "$ENV{QUARVENT_FONT_CACHE}" CACHE PATH "" FORCE)
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(QUARVENT_FONT_CACHE "$ENV{XDG_CACHE_HOME}/quarvent/fonts" CACHE PATH "" FORCE)
endif()

foreach(header clap/entry.h clap/plugin.h clap/ext/params.h)
  if(NOT EXISTS "${QUARVENT_CLAP_INCLUDE_DIR}/${header}")
    message(FATAL_ERROR "CLAP headers not found in ${QUARVENT_CLAP_INCLUDE_DIR} (install dpf-source)")
  endif()
endforeach()
if(NOT EXISTS "${QUARVENT_VST3_SDK_DIR}/pluginterfaces/base/funknown.h")
  message(FATAL_ERROR "VST3 interfaces not found in ${QUARVENT_VST3_SDK_DIR} (install juce-modules-source-data)")
endif()

add_library(quarvent_clap_headers INTERFACE)
target_include_directories(quarvent_clap_headers SYSTEM INTERFACE "${QUARVENT_CLAP_INCLUDE_DIR}")
add_library(quarvent::clap ALIAS quarvent_clap_headers)

add_library(quarvent_vst3_headers INTERFACE)
target_include_directories(quarvent_vst3_headers SYSTEM INTERFACE "${QUARVENT_VST3_SDK_DIR}")
add_library(quarvent::vst3 ALIAS quarvent_vst3_headers)

find_package(nlohmann_json 3 REQUIRED)

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xcursor xrandr xfixes)
# Scripted input in the real-window tests.
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)

if(QUARVENT_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  # Scripted pointer and keyboard input in real-window tests.
  pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET xtst)
endif()
