#include "shown_name.hpp"

#include <cstdio>

namespace render {
namespace {

constexpr unsigned char k_delete = 0x7F;
// UTF-8's lead byte of U+0080 to U+00BF, the first 32 of which are C1 controls (such as CSI).
constexpr unsigned char k_c1_lead = 0xC2;
constexpr unsigned char k_c1_last = 0x9F;

// The length of the control character at `at`: 1 for C0 and delete, 2 for C1; 0 for none.
std::size_t control_at(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == k_delete) return 1;
  if (byte == k_c1_lead && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= k_c1_last) return 2;
  }
  return 0;
}

// A C0 control or delete as \n, \t, \r or \xHH; a C1 control (its code point) as \u00HH.
std::string escaped(unsigned code_point) {
  switch (code_point) {
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      break;
  }
  char text[16];  // room for any unsigned, though only controls come here
  if (code_point < 0x80) {
    std::snprintf(text, sizeof text, "\\x%02x", code_point);
  } else {
    std::snprintf(text, sizeof text, "\\u%04x", code_point);
  }
  return text;
}

}  // namespace

std::string shown_name(std::string_view name) {
  bool plain = true;
  for (std::size_t i = 0; i < name.size() && plain; ++i) plain = control_at(name, i) == 0;
  if (plain) return std::string(name);
  std::string shown = "\"";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::size_t control = control_at(name, i);
    if (control == 2) {
      // The continuation byte of U+0080 to U+009F is the code point itself.
      shown += escaped(static_cast<unsigned char>(name[++i]));
    } else if (control == 1) {
      shown += escaped(static_cast<unsigned char>(name[i]));
    } else if (name[i] == '"' || name[i] == '\\') {
      shown += '\\';
      shown += name[i];
    } else {
      shown += name[i];
    }
  }
  return shown + "\"";
}

std::string quoted_value(std::string_view text) {
  std::string shown = shown_name(text);
  return shown == text ? "'" + shown + "'" : shown;
}

}  // namespace render
