/*
 * Checks trimming, splitting and case mapping on UTF-8 text. Inputs mix several scripts with
 * malformed bytes, which must come through unchanged, and some mappings alter the length of the
 * text.
 */
#include "sigwork/presets/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sigwork {
namespace {

TEST(UnicodeText, TrimsEveryKindOfWhiteSpace) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  // The lone \xc2 matters because it is also the first byte of the no-break space (C2 A0), so
  // trimming must match whole sequences rather than single bytes.
  const Case cases[] = {
      {"  slider1  ", "slider1"},
      {"\t\r\v\fkey\n", "key"},
      {"\u00a0\u3000value\u2028\u202f", "value"},
      {"a b", "a b"},
      {"   ", ""},
      {"", ""},
      {"\xff x \xfe", "\xff x \xfe"},
      {"\xc2", "\xc2"},  // a truncated sequence is an ordinary byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim_white_space(c.text), c.trimmed);
  }
}

TEST(UnicodeText, SplitsAtWhiteSpaceRuns) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(split_white_space("org  full"), (Pieces{"org", "full"}));
  // White space at either end yields no empty piece, and the no-break space separates words like
  // an ordinary one.
  EXPECT_EQ(split_white_space(" \u2003keys\u00a0dark\t"), (Pieces{"keys", "dark"}));
  EXPECT_EQ(split_white_space("   "), Pieces{});
  EXPECT_EQ(split_white_space(""), Pieces{});
}

TEST(UnicodeText, LowerCasesLettersOfEveryCoveredScript) {
  struct Case {
    const char* text;
    const char* lower;
  };
  // Byte length may change either way: U+212A shrinks from three bytes to one, while U+0130 grows
  // from two to three as an i plus a combining dot.
  const Case cases[] = {
      {"Full ORGAN 71", "full organ 71"},
      {"\u00c9T\u00c9 \u00d7", "\u00e9t\u00e9 \u00d7"},
      {"\u0141\u00d3D\u0179", "\u0142\u00f3d\u017a"},
      {"\u0391\u0392\u0393 \u038f", "\u03b1\u03b2\u03b3 \u03ce"},
      {"\u041e\u0420\u0413\u0410\u041d \u0401", "\u043e\u0440\u0433\u0430\u043d \u0451"},
      {"\u212a", "k"},
      {"\u0130", "i\u0307"},
      {"\xff\xc3", "\xff\xc3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_lower_case(c.text), c.lower);
  }
}

TEST(UnicodeText, UpperCasesByTheFullMappingOfEveryScript) {
  struct Case {
    const char* text;
    const char* upper;
  };
  // Output can outgrow its input: U+0390 takes two bytes and becomes three code points in six
  // bytes. The invalid-byte literals are split before the letter because a hex escape would
  // otherwise absorb the following 'a' as another digit.
  const Case cases[] = {
      {"Full organ 71", "FULL ORGAN 71"},
      {"stra\u00dfe", "STRASSE"},                                      // one letter becomes two
      {"\ufb03x", "FFIX"},                                             // a ligature becomes three
      {"\u00e9t\u00e9 \u00ff \u00b5", "\u00c9T\u00c9 \u0178 \u039c"},  // Latin-1 leaving its block
      {"\u0142\u00f3d\u017a \u0131", "\u0141\u00d3D\u0179 I"},
      {"\u03b1\u03c2 \u0390", "\u0391\u03a3 \u0399\u0308\u0301"},
      {"\u043e\u0440\u0433\u0430\u043d \u0451", "\u041e\u0420\u0413\u0410\u041d \u0401"},
      {"\u0561\u0587", "\u0531\u0535\u0552"},            // Armenian, with its ligature
      {"\u10d0 \u1e9b \u24d0", "\u1c90 \u1e60 \u24b6"},  // Georgian, long s, circled a
      {"\U00010428", "\U00010400"},                      // outside the basic plane
      {"\u00c0\u0102", "\u00c0\u0102"},                  // already upper case
      {"\u4e2d 7 \u2126", "\u4e2d 7 \u2126"},            // no case
      {"\xff\xc3"
       "a",
       "\xff\xc3"
       "A"},  // invalid bytes stay
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_upper_case(c.text), c.upper);
  }
}

}  // namespace
}  // namespace sigwork
