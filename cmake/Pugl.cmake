# quarvent_pugl: the Pugl window library (X11 + Cairo backend) built from the
# source tree in QUARVENT_PUGL_DIR as a static library that exports nothing.
if(TARGET quarvent_pugl)
  return()
endif()

foreach(source common.c internal.c x11.c x11_cairo.c)
  if(NOT EXISTS "${QUARVENT_PUGL_DIR}/src/${source}")
    message(FATAL_ERROR "Pugl sources not found in ${QUARVENT_PUGL_DIR} (install dpf-source)")
  endif()
endforeach()

add_library(quarvent_pugl STATIC
  "${QUARVENT_PUGL_DIR}/src/common.c"
  "${QUARVENT_PUGL_DIR}/src/internal.c"
  "${QUARVENT_PUGL_DIR}/src/x11.c"
  "${QUARVENT_PUGL_DIR}/src/x11_cairo.c"
)
add_library(quarvent::pugl ALIAS quarvent_pugl)
set_target_properties(quarvent_pugl PROPERTIES C_STANDARD 99 C_VISIBILITY_PRESET hidden)
target_include_directories(quarvent_pugl SYSTEM PUBLIC "${QUARVENT_PUGL_DIR}/include")
# PUGL_API empty: the symbols stay inside the plug-in; the HAVE_ switches pick the
# X11 extensions that the window layer needs (XSync timers, cursors, screen rates).
target_compile_definitions(quarvent_pugl
  PUBLIC PUGL_API= PUGL_DISABLE_DEPRECATED
  PRIVATE HAVE_XRANDR HAVE_XSYNC HAVE_XCURSOR _POSIX_C_SOURCE=200809L _DEFAULT_SOURCE)
target_compile_options(quarvent_pugl PRIVATE -w)
target_link_libraries(quarvent_pugl PUBLIC PkgConfig::CAIRO PkgConfig::X11LIBS m)
