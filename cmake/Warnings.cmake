# quarvent_warnings(<target>): the warning set for our own code.
function(quarvent_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor -Wimplicit-fallthrough)
  # GCC's spelling; Clang (the fuzz build) has no shadow check limited to locals.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(QUARVENT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quarvent_test(<name> [RACE_CHECKED] [RUN_SERIAL] SOURCES ... LIBS ...): one GoogleTest executable.
# RACE_CHECKED suites (threads, real windows, the built plug-in) also run in the ThreadSanitizer
# build: their tests carry the label "race" and the target quarvent_race_checked builds them.
function(quarvent_test name)
  cmake_parse_arguments(ARG "RACE_CHECKED;RUN_SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QUARVENT_UNITY_TESTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quarvent_warnings(${name})
  set(properties TIMEOUT 600)
  if(ARG_RACE_CHECKED)
    quarvent_race_checked(${name})
    list(APPEND properties LABELS race)
  endif()
  # A suite that loads every core runs alone, so that it cannot starve its neighbours.
  if(ARG_RUN_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# quarvent_race_checked(<target>...): adds targets to what quarvent_race_checked builds.
function(quarvent_race_checked)
  if(NOT TARGET quarvent_race_checked)
    add_custom_target(quarvent_race_checked)
  endif()
  add_dependencies(quarvent_race_checked ${ARGN})
endfunction()
