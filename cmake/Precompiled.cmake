# quarvent_std_pch(<target>...): precompiles the standard headers that the libraries' sources
# reach through their own headers, so each library parses them once rather than per source.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns it off.
function(quarvent_std_pch)
  foreach(target ${ARGN})
    target_precompile_headers(${target} PRIVATE
      <algorithm> <array> <chrono> <cmath> <cstdint> <functional> <memory> <optional> <span>
      <string> <string_view> <utility> <variant> <vector>)
  endforeach()
endfunction()
