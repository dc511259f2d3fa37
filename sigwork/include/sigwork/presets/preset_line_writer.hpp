#pragma once
// Writers of the preset text's lines: each appends one line, ended by a line feed,
// in the form "key = value". Editor thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace sigwork {

void write_header_line(std::string& text, std::string_view header);
// "key = " and format_preset_float of the value.
void write_float_line(std::string& text, std::string_view key, float value);
// "key = true" or "key = false".
void write_bool_line(std::string& text, std::string_view key, bool value);
// "key = " and the decimal integer.
void write_int_line(std::string& text, std::string_view key, std::int32_t value);
// "key = " and an enumeration member's word.
void write_name_line(std::string& text, std::string_view key, std::string_view name);

}  // namespace sigwork
