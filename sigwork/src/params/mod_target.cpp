#include "sigwork/params/matrix/mod_target.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace sigwork {
namespace {

// The magnitude in fixed notation: `decimals` digits after the point, or the
// shortest form that reads back to the same float when no count is given.
std::string fixed_magnitude(float magnitude, std::optional<int> decimals) {
  std::array<char, 64> buffer{};
  const auto result = decimals ? std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                               magnitude, std::chars_format::fixed, *decimals)
                               : std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                               magnitude, std::chars_format::fixed);
  if (result.ec != std::errc{}) return "0";
  return std::string(buffer.data(), result.ptr);
}

// An explicit '+' or '-'; a value that prints as zero takes '+'.
std::string signed_text(float value, std::optional<int> decimals) {
  if (std::isnan(value)) return "nan";
  const std::string digits = fixed_magnitude(std::fabs(value), decimals);
  const bool zero = digits.find_first_not_of("0.") == std::string::npos;
  return ((value < 0.0f && !zero) ? "-" : "+") + digits;
}

}  // namespace

std::string fmt_mod_amount(std::uint8_t unit_kind, float amount) {
  switch (unit_kind) {
    case 1: {
      const float semitones = amount * 12.0f;
      if (std::fabs(semitones) < 1.0f) return signed_text(semitones * 100.0f, std::nullopt) + " ct";
      return signed_text(semitones, 1) + " st";
    }
    case 2:
      return signed_text(amount * 4.0f, 1) + " oct";
    case 3: {
      if (amount > 0.0f && 0.5f / amount <= 1.0f) {
        return "at " + fixed_magnitude(0.5f / amount * 100.0f, std::nullopt) + "%";
      }
      return "never";
    }
    default:
      return signed_text(amount, 2);
  }
}

}  // namespace sigwork
