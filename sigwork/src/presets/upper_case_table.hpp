// The Unicode upper-case mapping as tables: runs of characters that map one to one by a
// fixed offset, and the characters that upper-case to two or three. Read-only, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace sigwork {

// Every stride-th character from first to last maps to itself plus delta.
struct UpperCaseRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};

// A character whose upper case is several characters (0 ends a shorter expansion).
struct UpperCaseExpansion {
  char32_t code_point;
  char32_t upper[3];
};

// Both sorted by code point; the runs do not overlap.
extern const UpperCaseRun k_upper_case_runs[];
extern const std::size_t k_upper_case_run_count;
extern const UpperCaseExpansion k_upper_case_expansions[];
extern const std::size_t k_upper_case_expansion_count;

}  // namespace sigwork
