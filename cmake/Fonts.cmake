# quarvent_embed_fonts(<target>): extracts the six font files that the GUI uses from
# the pinned npm tarballs in QUARVENT_FONT_CACHE (fetching them with `npm pack` when
# the cache is missing) and adds a generated source holding them as byte arrays.
set(QUARVENT_FONT_PACKAGES
  "geist@1.10.0|geist-1.10.0.tgz|99d857a86c158a2b509beabc19cf3a2fc06526baf915a39d760a2a7f8c450d56"
  "@phosphor-icons/web@2.1.2|phosphor-icons-web-2.1.2.tgz|40e3096099ca818c047979cece6a3764944d5200c67b64092f7bcd8bcd1d2b08"
)
# Symbol name | tarball | path inside the tarball; the order is the order of guikit::Face.
set(QUARVENT_FONT_FILES
  "geist_regular|geist-1.10.0.tgz|package/dist/fonts/geist-sans/Geist-Regular.ttf"
  "geist_medium|geist-1.10.0.tgz|package/dist/fonts/geist-sans/Geist-Medium.ttf"
  "geist_semibold|geist-1.10.0.tgz|package/dist/fonts/geist-sans/Geist-SemiBold.ttf"
  "geist_mono_regular|geist-1.10.0.tgz|package/dist/fonts/geist-mono/GeistMono-Regular.ttf"
  "geist_mono_medium|geist-1.10.0.tgz|package/dist/fonts/geist-mono/GeistMono-Medium.ttf"
  "phosphor_regular|phosphor-icons-web-2.1.2.tgz|package/src/regular/Phosphor.ttf"
)

function(quarvent_fetch_font_packages)
  file(MAKE_DIRECTORY "${QUARVENT_FONT_CACHE}")
  foreach(entry ${QUARVENT_FONT_PACKAGES})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 spec)
    list(GET fields 1 tarball)
    list(GET fields 2 sum)
    set(path "${QUARVENT_FONT_CACHE}/${tarball}")
    if(EXISTS "${path}")
      file(SHA256 "${path}" actual)
      if(actual STREQUAL sum)
        continue()
      endif()
      file(REMOVE "${path}")
    endif()
    find_program(QUARVENT_NPM npm)
    if(NOT QUARVENT_NPM)
      message(FATAL_ERROR "Font package ${tarball} missing from ${QUARVENT_FONT_CACHE} and npm not found (run scripts/deps.sh)")
    endif()
    message(STATUS "Fetching ${spec} with npm pack")
    execute_process(COMMAND "${QUARVENT_NPM}" pack --silent "${spec}"
                    WORKING_DIRECTORY "${QUARVENT_FONT_CACHE}" RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0 OR NOT EXISTS "${path}")
      message(FATAL_ERROR "npm pack ${spec} failed")
    endif()
    file(SHA256 "${path}" actual)
    if(NOT actual STREQUAL sum)
      file(REMOVE "${path}")
      message(FATAL_ERROR "Checksum mismatch for ${tarball}")
    endif()
  endforeach()
endfunction()

function(quarvent_embed_fonts target)
  quarvent_fetch_font_packages()
  set(work "${CMAKE_CURRENT_BINARY_DIR}/fonts")
  set(output "${work}/embedded_font_data.cpp")
  set(inputs "")
  foreach(entry ${QUARVENT_FONT_FILES})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 1 tarball)
    list(APPEND inputs "${QUARVENT_FONT_CACHE}/${tarball}")
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DCACHE=${QUARVENT_FONT_CACHE}" "-DWORK=${work}" "-DOUTPUT=${output}"
            "-DFILES=${QUARVENT_FONT_FILES}" -P "${QUARVENT_SOURCE_CMAKE_DIR}/EmbedFonts.cmake"
    DEPENDS ${inputs} "${QUARVENT_SOURCE_CMAKE_DIR}/EmbedFonts.cmake"
    COMMENT "Embedding the GUI fonts"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
set(QUARVENT_SOURCE_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
