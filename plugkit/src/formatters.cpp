/*
 * Turns numbers into display text and typed text back into numbers, without depending on the
 * process locale. The formatters write non-finite values as words, whereas the parsers return
 * nullopt for them and for text they cannot read to the end. parse_frequency() builds on the
 * others: it strips a unit, tries a number and finally a note name.
 */
#include "plugkit/formatters.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace plugkit {

namespace {

bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

char lower(char c) noexcept {
  // Folds ASCII letters only and leaves other bytes as they are, so UTF-8 text is compared exactly
  // outside A to Z.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string non_finite_text(float value) {
  if (std::isnan(value)) return "nan";
  return value > 0.0f ? "inf" : "-inf";
}

// Removes a trailing unit word (compared ignoring case) and the blanks before it.
bool strip_suffix_ignore_case(std::string_view& text, std::string_view suffix) noexcept {
  // On a mismatch text stays untouched, so a caller can try several suffixes in turn.
  if (text.size() < suffix.size()) return false;
  if (!equals_ignore_case(text.substr(text.size() - suffix.size()), suffix)) return false;
  text = trim(text.substr(0, text.size() - suffix.size()));
  return true;
}

// Semitones of the note letters C D E F G A B above C.
constexpr std::array<int, 7> k_letter_semitones = {9, 11, 0, 2, 4, 5, 7};
constexpr int k_lowest_octave = -1;
constexpr int k_highest_octave = 9;

std::optional<float> parse_note_name(std::string_view text) noexcept {
  if (text.empty()) return std::nullopt;
  const char letter = lower(text.front());
  if (letter < 'a' || letter > 'g') return std::nullopt;
  // The table is indexed from 'a', so A finds 9 and C finds 0.
  int semitone = k_letter_semitones[static_cast<std::size_t>(letter - 'a')];
  text.remove_prefix(1);
  if (!text.empty() && (text.front() == '#' || text.front() == 'b')) {
    semitone += text.front() == '#' ? 1 : -1;
    text.remove_prefix(1);
  }
  int octave = 0;
  // The digits must reach the end of the text, so "A4x" and a bare "A" are refused. A minus sign
  // is accepted, as "C-1" needs.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), octave);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  // The octaves of the MIDI notes (C-1 .. B9): any other number names no frequency, and a
  // large one would overflow the note number.
  if (octave < k_lowest_octave || octave > k_highest_octave) return std::nullopt;
  // A4 is (4 + 1) * 12 + 9 = 69, which gives 440 Hz; twelve notes more double the frequency. A
  // flat may cross the octave: Cb4 is 59, the same note as B3.
  const int midi_note = (octave + 1) * 12 + semitone;
  return static_cast<float>(440.0 * std::pow(2.0, (midi_note - 69) / 12.0));
}

}  // namespace

std::string format_rounded(float value, int decimals) {
  if (!std::isfinite(value)) return non_finite_text(value);
  // Limits the decimals to 0 to 9, which also bounds the text: 39 integer digits, a sign, a point
  // and 9 decimals still fit the buffer.
  const int digits = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
  const double scale = std::pow(10.0, digits);
  // Rounds halves away from zero before printing, so 2.5 without decimals becomes "3".
  double rounded = std::round(static_cast<double>(value) * scale) / scale;
  if (rounded == 0.0) rounded = 0.0;  // no "-0.00"
  // to_chars, unlike printf, ignores the process locale that GTK and Qt hosts set from the
  // environment: the text keeps its decimal point under a decimal-comma locale.
  std::array<char, 64> buffer{};
  char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                            std::chars_format::fixed, digits)
                  .ptr;
  return std::string(buffer.data(), end);
}

std::string format_shortest(float value) {
  if (!std::isfinite(value)) return non_finite_text(value);
  // Negative zero compares equal to zero, so this assignment drops its sign.
  if (value == 0.0f) value = 0.0f;
  std::array<char, 64> buffer{};
  // Without a precision, to_chars writes the fewest digits that read back as the same float; the
  // fixed format keeps exponents out of the text.
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc()) return format_rounded(value, 6);
  return std::string(buffer.data(), end);
}

std::string format_hz_then_khz(float hz) {
  if (!std::isfinite(hz)) return non_finite_text(hz);
  // Tests the rounded value, because 999.6 would otherwise print as "1000 Hz"; it becomes "1.0
  // kHz".
  if (std::round(hz) < 1000.0f) return format_rounded(hz, 0) + " Hz";
  return format_rounded(hz / 1000.0f, 1) + " kHz";
}

std::string_view trim(std::string_view text) noexcept {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool equals_ignore_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<float> parse_number(std::string_view text) noexcept {
  text = trim(text);
  // from_chars does not accept a leading plus sign, so it is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requires the number to fill the whole text, so "12x" fails. from_chars also reads "inf" and
  // "nan", which the last test refuses.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<float> parse_frequency(std::string_view text) noexcept {
  text = trim(text);
  // The longest suffix goes first: taking "hz" off "2khz" would leave "2k", which is no number.
  // Both "2.5k" and "2.5 kHz" give 2500.
  if (strip_suffix_ignore_case(text, "khz") || strip_suffix_ignore_case(text, "k")) {
    const std::optional<float> khz = parse_number(text);
    if (!khz) return std::nullopt;
    return *khz * 1000.0f;
  }
  strip_suffix_ignore_case(text, "hz");
  // A plain number counts as hertz; note names such as "A4" are tried only after that fails.
  if (const std::optional<float> hz = parse_number(text)) return hz;
  return parse_note_name(text);
}

}  // namespace plugkit
