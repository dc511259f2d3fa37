#pragma once
// UTF-8 helpers of the preset text, the browser search and the editor's labels: white
// space by the Unicode White_Space property, trimming, splitting, lower- and upper-casing.
// Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace sigwork {

bool is_unicode_white_space(char32_t code_point);

// Appends one code point's UTF-8 bytes.
void append_utf8(std::string& out, char32_t c);

// The text without leading and trailing white space. Bytes that are not valid
// UTF-8 count as ordinary characters.
std::string_view trim_white_space(std::string_view text);

// The pieces between runs of white space; empty pieces are dropped.
std::vector<std::string_view> split_white_space(std::string_view text);

// The text with every letter mapped by the Unicode lower-case mapping (ASCII, Latin-1,
// Latin Extended-A, Greek, Cyrillic and the letter-like symbols that map into them);
// other characters and invalid bytes are copied unchanged.
std::string to_lower_case(std::string_view text);

// The text with every character mapped by the full Unicode upper-case mapping, which may
// lengthen it ("\u00df" becomes "SS"); other characters and invalid bytes are copied
// unchanged.
std::string to_upper_case(std::string_view text);

}  // namespace sigwork
