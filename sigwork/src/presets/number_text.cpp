/*
 * Converts floats to plain positional text and parses floats and 32-bit integers back from text,
 * with an error message in the result on failure. Formatting takes the shortest scientific digits
 * from std::to_chars and moves the decimal point by hand. Float parsing strips the sign first,
 * handles the words for infinity and NaN, and leaves the rest to std::from_chars. Values outside
 * the float range become infinity or zero instead of errors, while integers outside their range
 * are errors.
 */
#include "sigwork/presets/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace sigwork {

namespace {

constexpr std::string_view k_invalid_float = "invalid float literal";
constexpr std::string_view k_empty_float = "cannot parse float from empty string";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char to_lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower_ascii(a[i]) != to_lower_ascii(b[i])) return false;
  }
  return true;
}

// True when a well-formed unsigned decimal (digits, optional point, optional
// exponent) is at least 1 in magnitude; decides between overflow and underflow when
// the value lies outside the float range. Exponents saturate, so any length is safe.
bool decimal_magnitude_at_least_one(std::string_view text) {
  std::size_t i = 0;
  // Power of ten of the first significant digit, before the written exponent is added.
  long long order = 0;
  bool found = false;
  long long int_digits = 0;
  while (i < text.size() && is_digit(text[i])) {
    if (found || text[i] != '0') {
      found = true;
      ++int_digits;
    }
    ++i;
  }
  if (found) {
    // Leading zeros are not counted: "0123.4" has three integer digits, so the order is 2.
    order = int_digits - 1;
  } else {
    if (i < text.size() && text[i] == '.') ++i;
    long long zeros = 0;
    while (i < text.size() && text[i] == '0') {
      ++zeros;
      ++i;
    }
    // With no integer part the zeros after the point count: "0.00123" has two, so the order is -3.
    order = -(zeros + 1);
  }
  while (i < text.size() && text[i] != 'e' && text[i] != 'E') ++i;
  long long exponent = 0;
  if (i < text.size()) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      ++i;
    }
    constexpr long long k_saturation = 1'000'000'000LL;
    for (; i < text.size(); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > k_saturation) exponent = k_saturation;
    }
    if (negative) exponent = -exponent;
  }
  // "250e-2" gives 2 - 2 = 0, so it is at least 1 (2.5), while "0.5e0" gives -1 and is below 1.
  return order + exponent >= 0;
}

// Positional text of a finite, non-zero float from its shortest scientific form.
std::string positional_text(float value) {
  // The shortest form of a float has at most nine significant digits, so 64 characters hold it
  // with its sign and exponent.
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific);
  const std::string_view scientific(buffer.data(),
                                    static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t e_pos = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e_pos);
  int exponent = 0;
  const std::string_view exponent_text = scientific.substr(e_pos + 1);
  // std::to_chars writes a plus sign before a non-negative exponent, which std::from_chars does
  // not accept, so it is skipped.
  const char* exponent_begin = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(exponent_begin, exponent_text.data() + exponent_text.size(), exponent);

  std::string text;
  if (mantissa.front() == '-') {
    text.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const int count = static_cast<int>(digits.size());
  // No digits are left for after the point: 1.5e+02 has digits "15" and needs 2 - 1 = 1 zero,
  // giving "150".
  if (exponent >= count - 1) {
    text += digits;
    text.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
  } else if (exponent >= 0) {
    // The point falls inside the digits: 1.234e+01 puts two digits before it, giving "12.34".
    text.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    text.push_back('.');
    text.append(digits, static_cast<std::size_t>(exponent + 1));
  } else {
    // The value is below 1: 2.5e-03 needs 3 - 1 = 2 zeros after the point, giving "0.0025".
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
  }
  return text;
}

}  // namespace

std::string format_preset_float(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0.0f ? "inf" : "-inf";
  // Negative zero compares equal to zero, so it is written without its sign.
  if (value == 0.0f) return "0";
  return positional_text(value);
}

TextResult<float> parse_preset_float(std::string_view text) {
  if (text.empty()) return TextResult<float>::failure(std::string(k_empty_float));
  bool negative = false;
  std::string_view rest = text;
  if (rest.front() == '+' || rest.front() == '-') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const auto signed_value = [negative](float magnitude) {
    return TextResult<float>::success(negative ? -magnitude : magnitude);
  };
  if (rest.empty()) return TextResult<float>::failure(std::string(k_invalid_float));
  // This branch also catches a second sign. Without it, "+-1" would reach std::from_chars as "-1"
  // and be accepted.
  if (!is_digit(rest.front()) && rest.front() != '.') {
    if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity")) {
      return signed_value(std::numeric_limits<float>::infinity());
    }
    if (equals_ignoring_case(rest, "nan")) {
      return signed_value(std::numeric_limits<float>::quiet_NaN());
    }
    return TextResult<float>::failure(std::string(k_invalid_float));
  }
  float magnitude = 0.0f;
  const char* end = rest.data() + rest.size();
  const auto result = std::from_chars(rest.data(), end, magnitude, std::chars_format::general);
  // The whole text must be used, so "1.5x" and "1e" fail. An out-of-range number still moves the
  // pointer past its digits, so this test can come before the range test.
  if (result.ptr != end) return TextResult<float>::failure(std::string(k_invalid_float));
  // std::from_chars leaves the magnitude unset here, so the text decides: "1e39" becomes infinity
  // and "1e-50" becomes zero.
  if (result.ec == std::errc::result_out_of_range) {
    magnitude =
        decimal_magnitude_at_least_one(rest) ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (result.ec != std::errc()) {
    return TextResult<float>::failure(std::string(k_invalid_float));
  }
  return signed_value(magnitude);
}

TextResult<std::int32_t> parse_preset_int(std::string_view text) {
  using Result = TextResult<std::int32_t>;
  if (text.empty()) return Result::failure("cannot parse integer from empty string");
  bool negative = false;
  std::string_view digits = text;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return Result::failure("invalid digit found in string");
  // Accumulated towards the sign so that the most negative value fits.
  std::int64_t value = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return Result::failure("invalid digit found in string");
    const int digit = c - '0';
    value = value * 10 + (negative ? -digit : digit);
    // Testing the range after each digit keeps the 64-bit sum far from overflow, however long the
    // text is. It also means that "99999999999x" is reported as too large before the bad character
    // is reached.
    if (value > std::numeric_limits<std::int32_t>::max()) {
      return Result::failure("number too large to fit in target type");
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
      return Result::failure("number too small to fit in target type");
    }
  }
  return Result::success(static_cast<std::int32_t>(value));
}

}  // namespace sigwork
