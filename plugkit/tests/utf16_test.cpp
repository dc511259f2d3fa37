/*
 * Checks the conversions between UTF-8 and fixed-size, null-terminated UTF-16 buffers: round
 * trips, truncation, and replacement of malformed input with U+FFFD.
 */
#include "utf16.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf16, RoundTripsTextsOfEveryWidth) {
  const std::string texts[] = {"Note Input",
                               "Slider 16'",
                               "Quarvent — organs",
                               "Phase 90°",
                               "emoji \xF0\x9F\x8E\xB9 key",
                               ""};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    char16_t wide[128];
    plugkit::copy_utf16(wide, std::size(wide), text);
    EXPECT_EQ(plugkit::utf8_from_utf16(wide, std::size(wide)), text);
  }
  char16_t wide[8];
  plugkit::copy_utf16(wide, std::size(wide), "\xF0\x9F\x8E\xB9");
  // U+1F3B9 less 0x10000 is 0xF3B9: its top ten bits, 0x3C, give 0xD83C and its low ten, 0x3B9,
  // give 0xDFB9.
  EXPECT_EQ(wide[0], 0xD83C);  // a surrogate pair
  EXPECT_EQ(wide[1], 0xDFB9);
  EXPECT_EQ(wide[2], u'\0');
}

TEST(Utf16, TruncatesAtWholeCharactersAndTerminates) {
  // The non-zero fill proves that the copy itself writes the terminator.
  char16_t wide[4] = {u'x', u'x', u'x', u'x'};
  plugkit::copy_utf16(wide, std::size(wide), "abcdef");
  EXPECT_EQ(std::u16string(wide), u"abc");
  char16_t pair[3] = {u'x', u'x', u'x'};
  // 'a' and the pair would fill all three units, leaving none for the terminator, so the pair is
  // dropped whole.
  plugkit::copy_utf16(pair, std::size(pair), "a\xF0\x9F\x8E\xB9");  // no room for the pair
  EXPECT_EQ(std::u16string(pair), u"a");
}

TEST(Utf16, ReplacesMalformedInput) {
  char16_t wide[16];
  plugkit::copy_utf16(wide, std::size(wide), "a\xFF\xC3");  // stray byte, cut sequence
  EXPECT_EQ(std::u16string(wide), u"a\uFFFD\uFFFD");
  plugkit::copy_utf16(wide, std::size(wide), "\xC0\xAF");  // overlong slash
  EXPECT_EQ(wide[0], 0xFFFD);
  const char16_t lone[] = {u'a', 0xD800, u'b', u'\0'};
  // The literal is split because "\xBDb" would read 'b' as another hex digit.
  EXPECT_EQ(plugkit::utf8_from_utf16(lone, std::size(lone)),
            "a\xEF\xBF\xBD"
            "b");
  const char16_t unterminated[] = {u'a', u'b', u'c'};
  // The size limit alone ends this read.
  EXPECT_EQ(plugkit::utf8_from_utf16(unterminated, 2), "ab");
}

}  // namespace
