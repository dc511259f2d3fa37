/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, putting U+FFFD in place of
 * malformed input instead of failing. The UTF-16 side works on fixed-size buffers, so both
 * directions are bounded by a capacity counted in 16-bit units.
 */
#include "utf16.hpp"

namespace plugkit {

namespace {

constexpr char32_t k_replacement = 0xFFFD;

// Decodes one character at `i`, advancing it; malformed input yields U+FFFD and one byte.
char32_t next_code_point(std::string_view text, std::size_t& i) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    ++i;
    return k_replacement;
  }
  // A sequence cut off by the end of the text must not be read past it.
  if (i + length > text.size()) {
    ++i;
    return k_replacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    // Only the lead byte is skipped, so a valid character right after it survives: C3 41 gives
    // U+FFFD, then "A".
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return k_replacement;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by sequence length, the smallest value that needs that many bytes. C0 AF decodes to
  // 0x2F, below 0x80, so it is rejected as overlong. Values rejected here use up their whole
  // sequence and yield one U+FFFD.
  const char32_t min_for_length[] = {0, 0, 0x80, 0x800, 0x10000};
  i += length;
  if (cp < min_for_length[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return k_replacement;
  }
  return cp;
}

// Expects a code point no greater than 0x10FFFF. U+20AC takes the three-byte branch and becomes E2
// 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void copy_utf16(char16_t* destination, std::size_t capacity, std::string_view text) noexcept {
  if (destination == nullptr || capacity == 0) return;
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = next_code_point(text, i);
    const std::size_t units = cp >= 0x10000 ? 2 : 1;
    // Keeps one unit for the terminator and never splits a pair: with capacity 2, a character
    // needing two units is left out and the result is empty.
    if (out + units >= capacity) break;
    if (units == 2) {
      // U+1F600 less 0x10000 is 0xF600; its upper and lower ten bits give D83D and DE00.
      destination[out++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      destination[out++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      destination[out++] = static_cast<char16_t>(cp);
    }
  }
  destination[out] = u'\0';
}

std::string utf8_from_utf16(const char16_t* text, std::size_t capacity) {
  std::string out;
  if (text == nullptr) return out;
  // Stops at the terminator or at the capacity, so a full buffer needs no terminator.
  for (std::size_t i = 0; i < capacity && text[i] != u'\0'; ++i) {
    const char16_t unit = text[i];
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // The capacity is checked before the next unit is read; a surrogate without its partner
      // becomes U+FFFD.
      const bool paired = i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (paired) {
        cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        cp = k_replacement;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = k_replacement;
    }
    append_utf8(out, cp);
  }
  return out;
}

}  // namespace plugkit
