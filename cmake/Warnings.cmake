# quarvent_warnings(<target>): the warning set for our own code.
function(quarvent_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor
                                           -Wimplicit-fallthrough)
  if(QUARVENT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quarvent_test(<name> SOURCES ... LIBS ...): one GoogleTest executable.
function(quarvent_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quarvent_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
