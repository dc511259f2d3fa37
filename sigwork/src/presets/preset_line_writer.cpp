/*
 * Appends the lines of a preset text to the caller's string, each ended by '\n'. The float, bool
 * and integer writers turn their value into text and hand it to the name writer, so the `key =
 * value` layout is set in one place.
 */
#include "sigwork/presets/preset_line_writer.hpp"

#include "sigwork/presets/number_text.hpp"

#include <array>
#include <charconv>

namespace sigwork {

void write_header_line(std::string& text, std::string_view header) {
  text += header;
  text += '\n';
}

void write_name_line(std::string& text, std::string_view key, std::string_view name) {
  text += key;
  text += " = ";
  text += name;
  text += '\n';
}

void write_float_line(std::string& text, std::string_view key, float value) {
  write_name_line(text, key, format_preset_float(value));
}

void write_bool_line(std::string& text, std::string_view key, bool value) {
  write_name_line(text, key, value ? "true" : "false");
}

void write_int_line(std::string& text, std::string_view key, std::int32_t value) {
  // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
  // of room.
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  write_name_line(text, key, std::string_view(digits.data(), end));
}

}  // namespace sigwork
