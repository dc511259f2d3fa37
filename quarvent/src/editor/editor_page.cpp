/*
 * Picks the page a new editor window starts on from the environment, falling back to the organ
 * page when the text is not a whole number that fits 64 bits.
 */
#include "editor/editor_page.hpp"

#include <guikit/platform.hpp>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quarvent::editor {

namespace {

// Digits only after an optional "+"; std::strtoull would skip blanks and accept "-".
std::optional<std::uint64_t> parse_page(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Catches both an empty text and a lone "+", which would otherwise parse as 0.
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t k_max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication so that the value cannot wrap: 18446744073709551615 passes,
    // while a last digit of 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (k_max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

EditorPage start_page_from_env() {
  const std::optional<std::string> text = guikit::environment_variable("SYNTH_PAGE");
  if (!text) return k_organ_page;
  return parse_page(*text).value_or(k_organ_page);
}

}  // namespace quarvent::editor
