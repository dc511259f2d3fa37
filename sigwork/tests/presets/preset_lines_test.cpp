/*
 * Checks how preset text is read in two stages. parse_preset_lines tests the header, drops
 * comments and blank lines and returns a map of raw strings; readers such as preset_float then
 * turn one key's string into a typed value. The tests keep the faults of the two stages apart,
 * since a line without an equals sign fails the whole text, while a bad value fails just the read
 * of its own key.
 */
#include "sigwork/presets/preset_lines.hpp"

#include "sigwork/presets/preset_values.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sigwork {
namespace {

std::string with_header(const std::string& body) {
  return "quarvent-preset v1\n" + body;
}

TEST(PresetLines, ReadsLenientSyntax) {
  struct Case {
    const char* name;
    std::string text;
  };
  // All texts must read as 8: the duplicate case begins with 3, which would remain if the first
  // entry were kept.
  const Case cases[] = {
      {"plain", with_header("slider1 = 8\n")},
      {"comment", with_header("slider1 = 8 # drawbar\n")},
      {"tight", with_header("slider1=8")},
      {"spaces", with_header("   slider1      =       8      \n")},
      {"carriage returns", "  quarvent-preset v1 \r\n\r\n# a comment\r\nslider1 = 8\r\n"},
      {"later duplicate wins", with_header("slider1 = 3\nslider1 = 8\n")},
      {"unknown keys", with_header("colour = blue\nslider1 = 8\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto map = parse_preset_lines(c.text, k_preset_header);
    ASSERT_TRUE(map.ok()) << map.error();
    const auto value = preset_float(map.value(), "slider1");
    ASSERT_TRUE(value.ok()) << value.error();
    EXPECT_EQ(value.value(), 8.0f);
  }
}

TEST(PresetLines, KeepsFurtherEqualsSignsInTheValue) {
  const auto map = parse_preset_lines(with_header("slider1 = 8 = 9\n"), k_preset_header);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map.value().at("slider1"), "8 = 9");
}

TEST(PresetLines, ReportsTheFirstFault) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "empty preset"},
      {std::string("\n").append(with_header("")), "bad header: expected quarvent-preset v1, got "},
      {"quarvent-preset v2\n", "bad header: expected quarvent-preset v1, got quarvent-preset v2"},
      {with_header("slider1 = 8\nslider1 8\n"), "line 3: expected `key = value`"},
      {with_header("\n# note\n\nslider2 8\nbroken\n"), "line 5: expected `key = value`"},
      {with_header("slider1 # = 8\n"), "line 2: expected `key = value`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto map = parse_preset_lines(c.text, k_preset_header);
    ASSERT_FALSE(map.ok());
    EXPECT_EQ(map.error(), c.error);
  }
}

TEST(PresetLines, FirstLineIsTrimmedAndTheEmptyTextHasNone) {
  // has_line tells an empty text from one whose first line is blank.
  EXPECT_FALSE(preset_first_line("").has_line);
  const FirstLine blank = preset_first_line("\nquarvent-preset v1\n");
  EXPECT_TRUE(blank.has_line);
  EXPECT_EQ(blank.text, "");
  EXPECT_EQ(preset_first_line(" quarvent-preset v1 \r\nx").text, "quarvent-preset v1");
}

TEST(PresetValues, ReportEachFaultWithItsKey) {
  const auto map = parse_preset_lines(with_header("f = 8 = 9\n"
                                                  "e =\n"
                                                  "i = 2.5\n"
                                                  "b = True\n"
                                                  "m = compact\n"),
                                      k_preset_header);
  ASSERT_TRUE(map.ok());
  // Names match by exact case, so compact in the map is unknown although Compact is listed.
  const PresetEnumName models[] = {{"Continental", 0}, {"Compact", 1}};
  EXPECT_EQ(preset_float(map.value(), "f").error(), "f: invalid float literal");
  EXPECT_EQ(preset_float(map.value(), "e").error(), "e: cannot parse float from empty string");
  EXPECT_EQ(preset_int(map.value(), "i").error(), "i: invalid digit found in string");
  EXPECT_EQ(preset_bool(map.value(), "b").error(), "b: expected true/false, got True");
  EXPECT_EQ(preset_enum(map.value(), "m", models).error(), "unknown m: compact");
  EXPECT_EQ(preset_key(map.value(), "absent").error(), "missing key: absent");
  // For an absent key the typed readers give the same message as preset_key, not a conversion
  // fault.
  EXPECT_EQ(preset_float(map.value(), "absent").error(), "missing key: absent");
  EXPECT_EQ(preset_bool(map.value(), "absent").error(), "missing key: absent");
}

TEST(PresetValues, ReadWellFormedValues) {
  const auto map = parse_preset_lines(with_header("t = true\nf = false\nn = -12\nm = Compact\n"),
                                      k_preset_header);
  ASSERT_TRUE(map.ok());
  const PresetEnumName models[] = {{"Continental", 0}, {"Compact", 1}};
  EXPECT_TRUE(preset_bool(map.value(), "t").value());
  EXPECT_FALSE(preset_bool(map.value(), "f").value());
  EXPECT_EQ(preset_int(map.value(), "n").value(), -12);
  EXPECT_EQ(preset_enum(map.value(), "m", models).value(), 1);
}

}  // namespace
}  // namespace sigwork
