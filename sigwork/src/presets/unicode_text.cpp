/*
 * Decodes and encodes UTF-8 and uses that to trim, split and change the case of text. The text
 * functions step through their input with one decoder, which reports a length of at least 1 even
 * for a bad byte, so their loops always move on. An invalid byte counts as content and passes
 * through the case functions unchanged. Lower case comes from ranges written out in code, upper
 * case from sorted tables. Trimming and splitting return views into the caller's text, which must
 * outlive them.
 */
#include "sigwork/presets/unicode_text.hpp"

#include <algorithm>
#include <cstdint>

#include "upper_case_table.hpp"

namespace sigwork {

// The size of `c` selects one to four bytes. U+00E9 takes two: 0xC0 | 3 and 0x80 | 0x29, that is
// C3 A9. Surrogates and values above 0x10FFFF are not tested for, so the caller must pass a valid
// code point.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// The defaults describe one invalid byte, so `return {}` in the decoder means "step over this
// byte".
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 1;
  bool valid = false;
};

// One character at `at`; an invalid or truncated sequence decodes as one invalid byte.
Decoded decode_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t code_point = 0;
  // The smallest code point that needs this many bytes; anything below it is an overlong form.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  } else {
    return {};
  }
  // Must come before the loop, which reads up to `length` bytes without testing the end again.
  if (at + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(at + i);
    // Only the lead byte is given up; the byte that did not fit is decoded afresh on the next
    // call, so a valid character after a broken one is kept.
    if ((next & 0xC0) != 0x80) return {};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // C0 80, for example, decodes to 0, which is below 0x80 and so rejected.
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {};
  }
  return {code_point, length, true};
}

// Sets `length` whatever the result, because callers advance by it in both cases.
bool white_space_at(std::string_view text, std::size_t at, std::size_t& length) {
  const Decoded d = decode_at(text, at);
  length = d.length;
  return d.valid && is_unicode_white_space(d.code_point);
}

// Letters of Latin Extended-A pair upper and lower case as neighbours; in these two
// runs the upper-case letter is odd, elsewhere in the block it is even.
bool latin_extended_upper_is_odd(char32_t c) {
  return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
}

// The lower-case mapping; U+0130 maps to two characters and is handled by the caller.
char32_t lower_code_point(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0x80) return c;
  // U+00D7 is the multiplication sign, which sits among the letters and has no case.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return c + 0x20;
  if (c == 0x0178) return 0x00FF;
  // Besides U+0130, the exceptions are lower-case letters without an upper-case neighbour in the
  // block.
  if (c >= 0x0100 && c <= 0x017E && c != 0x0130 && c != 0x0131 && c != 0x0138 && c != 0x0149) {
    const bool odd = (c & 1) != 0;
    // U+0100 is even in an even-upper run and becomes U+0101; U+0101 is odd there and stays.
    // U+0139 is odd in an odd-upper run and becomes U+013A.
    return odd == latin_extended_upper_is_odd(c) ? c + 1 : c;
  }
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return c + 0x25;
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E || c == 0x038F) return c + 0x3F;
  if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) return c + 0x20;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c == 0x2126) return 0x03C9;  // OHM SIGN
  if (c == 0x212A) return 'k';     // KELVIN SIGN
  if (c == 0x212B) return 0x00E5;  // ANGSTROM SIGN
  // Characters outside the ranges above stay as they are.
  return c;
}

// Appends the upper case of one character.
void append_upper(std::string& out, char32_t c) {
  // Expansions are looked up before the runs, so a character that has one never gets a
  // single-character mapping. Both binary searches rely on the tables being sorted.
  const UpperCaseExpansion* expansions_end = k_upper_case_expansions + k_upper_case_expansion_count;
  const UpperCaseExpansion* expansion = std::lower_bound(
      k_upper_case_expansions, expansions_end, c,
      [](const UpperCaseExpansion& e, char32_t code_point) { return e.code_point < code_point; });
  if (expansion != expansions_end && expansion->code_point == c) {
    for (char32_t u : expansion->upper) {
      if (u != 0) append_utf8(out, u);
    }
    return;
  }
  const UpperCaseRun* runs_end = k_upper_case_runs + k_upper_case_run_count;
  // Finds the first run that ends at or after `c`; the test below then checks that `c` is inside
  // it and on its stride. With first 0x0101 and stride 2, 0x0103 would match and 0x0102 would stay
  // unchanged.
  const UpperCaseRun* run = std::lower_bound(
      k_upper_case_runs, runs_end, c,
      [](const UpperCaseRun& r, char32_t code_point) { return r.last < code_point; });
  if (run != runs_end && c >= run->first && (c - run->first) % run->stride == 0) {
    // The sum is signed because a delta may be negative.
    append_utf8(out, static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta));
  } else {
    append_utf8(out, c);
  }
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Skips leading white space, then walks forward to the end, remembering where the last other
// character ended. For "  a b " `begin` is 2 and `content_end` 5, which gives "a b" with its inner
// space kept. Text of white space alone gives an empty view.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t length = 0;
  while (begin < text.size() && white_space_at(text, begin, length)) begin += length;
  std::size_t end = begin;
  std::size_t content_end = begin;
  while (end < text.size()) {
    const bool space = white_space_at(text, end, length);
    end += length;
    if (!space) content_end = end;
  }
  return text.substr(begin, content_end - begin);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  std::size_t piece_begin = 0;
  std::size_t length = 0;
  while (at < text.size()) {
    if (white_space_at(text, at, length)) {
      // Nothing lies between two adjacent white-space characters, so repeated or leading ones add
      // no empty piece. In "a  b" the second space finds `at` equal to `piece_begin`, both 2.
      if (at > piece_begin) pieces.push_back(text.substr(piece_begin, at - piece_begin));
      piece_begin = at + length;
    }
    at += length;
  }
  // The last piece has no white space after it to end it; text that ends in white space leaves
  // nothing here.
  if (text.size() > piece_begin) pieces.push_back(text.substr(piece_begin));
  return pieces;
}

std::string to_lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded d = decode_at(text, at);
    if (!d.valid) {
      out.push_back(text[at]);
    } else if (d.code_point == 0x0130) {
      // The two-byte U+0130 becomes 'i' and a combining dot above, three bytes in all, so the
      // result can be longer than the input.
      append_utf8(out, 'i');
      append_utf8(out, 0x0307);
    } else {
      append_utf8(out, lower_code_point(d.code_point));
    }
    at += d.length;
  }
  return out;
}

std::string to_upper_case(std::string_view text) {
  std::string out;
  // Only a first estimate, since an expansion can make the result longer.
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded d = decode_at(text, at);
    if (d.valid) {
      append_upper(out, d.code_point);
    } else {
      out.push_back(text[at]);
    }
    at += d.length;
  }
  return out;
}

}  // namespace sigwork
