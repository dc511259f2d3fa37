#pragma once
// The "key = value" lines of a preset text: splitting, comments, the header check
// and the key map that the value readers look into. Editor thread.

#include "sigwork/presets/text_result.hpp"

#include <map>
#include <string>
#include <string_view>

namespace sigwork {

// Value text by key, both trimmed; a later line of the same key has replaced an earlier one.
using PresetKeyMap = std::map<std::string, std::string, std::less<>>;

// The header of every preset text.
inline constexpr std::string_view k_preset_header = "quarvent-preset v1";

// Splits `text` at line feeds (a carriage return before one is dropped, a final line
// feed starts no line), checks the first line against `header` and reads every further
// line as "key = value" after cutting it at its first "#". Errors: "empty preset",
// "bad header: expected {header}, got {first line}", "line {n}: expected `key = value`"
// with the header counted as line 1.
TextResult<PresetKeyMap> parse_preset_lines(std::string_view text, std::string_view header);

// The first line of a text as the parser sees it, white space trimmed; `has_line` is
// false only for the empty text, which has no line at all.
struct FirstLine {
  bool has_line = false;
  std::string_view text;
};
FirstLine preset_first_line(std::string_view text);

}  // namespace sigwork
