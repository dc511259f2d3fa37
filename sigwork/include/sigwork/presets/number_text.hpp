#pragma once
// Numbers of the preset text: locale-independent writing and reading of 32-bit
// floats and integers, whatever decimal separator the host process has set. Any thread.

#include "sigwork/presets/text_result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace sigwork {

// "nan" for NaN, "0" for both zeros, "inf" / "-inf" for the infinities; any other
// value as the shortest decimal that reads back to the same float, in positional
// notation without exponent ("0.4", "-6.4", "20000", "0.00001").
std::string format_preset_float(float value);

// Optional sign, decimal digits with an optional point, an optional exponent ("e" or
// "E" with optional sign), or the words inf, infinity and nan in any letter case.
// Rounds to the nearest float: beyond the float range to ±inf, below it to the
// nearest subnormal or ±0. The error is the reason alone: "invalid float literal", or
// "cannot parse float from empty string".
TextResult<float> parse_preset_float(std::string_view text);

// Optional "+" or "-" and decimal digits, as a 32-bit signed integer. Errors: "cannot
// parse integer from empty string", "invalid digit found in string" (also a lone
// sign), "number too large to fit in target type", "number too small to fit in
// target type"; the first fault from the left decides.
TextResult<std::int32_t> parse_preset_int(std::string_view text);

}  // namespace sigwork
