// The framework's value texts and parsers, shared by parameter definitions and the editor.
// Pure functions; main thread (they allocate). They ignore the process locale: a decimal point
// always, whatever a host set with setlocale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plugkit {

// `value` with exactly `decimals` digits after the point (0..9); a value that rounds to zero
// prints without a minus sign ("0.00"). Non-finite values print as "nan", "inf" or "-inf".
std::string format_rounded(float value, int decimals);
// The shortest decimal text that reads back to the same float, never in exponent form.
std::string format_shortest(float value);
// round(value) < 1000: no decimals followed by " Hz"; else value / 1000 with 1 decimal and " kHz".
std::string format_hz_then_khz(float hz);

// The text without leading and trailing blanks.
std::string_view trim(std::string_view text) noexcept;
// Case-insensitive (ASCII) equality.
bool equals_ignore_case(std::string_view a, std::string_view b) noexcept;
// A decimal number (optional sign, fraction, exponent) surrounded by blanks only; nullopt
// otherwise or when not finite.
std::optional<float> parse_number(std::string_view text) noexcept;
// A frequency in Hz: a number ("440", "440 Hz"), a number with kHz ("1.5k", "1.5 kHz"), or a note
// name with octave -1..9 ("A4" = 440 Hz, "C#3", "Eb2"); letter case is ignored.
std::optional<float> parse_frequency(std::string_view text) noexcept;

}  // namespace plugkit
