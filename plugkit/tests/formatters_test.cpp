/*
 * Checks the text helpers that turn numbers into display strings and typed strings back into
 * numbers. Formatting covers fixed decimals, the shortest exact form and frequencies; parsing
 * covers plain numbers, frequencies with units and note names. Parsers answer with an empty
 * optional for text they refuse. One test repeats a sample of both directions under a locale with
 * a decimal comma, because the results must not depend on it.
 */
#include "plugkit/formatters.hpp"
#include "support/decimal_comma_locale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FormatRounded, PrintsFixedDecimalsWithoutNegativeZero) {
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  // A negative value that rounds to zero loses its sign. 0.125 is an exact tie and goes up to
  // 0.13, where printf with the usual rounding to even would give 0.12.
  const Case cases[] = {
      {4.5f, 1, "4.5"},
      {-0.001f, 2, "0.00"},
      {-0.04f, 1, "0.0"},
      {0.66f, 2, "0.66"},
      {149.6f, 0, "150"},
      {-2.345f, 2, "-2.35"},
      {12.0f, 3, "12.000"},
      {0.125f, 2, "0.13"},
      {std::numeric_limits<float>::infinity(), 2, "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plugkit::format_rounded(c.value, c.decimals), c.text);
  }
}

TEST(FormatShortest, ReadsBackToTheSameFloatWithoutExponent) {
  struct Case {
    float value;
    const char* text;
  };
  // 60.000004 needs all eight digits to be told from its neighbouring floats. Negative zero prints
  // as "0" and still passes the read-back, since the two zeros compare equal.
  const Case cases[] = {{105.0f, "105"}, {0.1f, "0.1"},        {20.5f, "20.5"},
                        {-0.0f, "0"},    {1e-7f, "0.0000001"}, {60.000004f, "60.000004"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plugkit::format_shortest(c.value), c.text);
    EXPECT_EQ(std::stof(plugkit::format_shortest(c.value)), c.value);
  }
}

TEST(FormatHzThenKhz, SwitchesAtTheRoundedThousand) {
  struct Case {
    float hz;
    const char* text;
  };
  // The unit is chosen after rounding: 999.6 would round to 1000, so it shows as 1.0 kHz and "1000
  // Hz" never appears.
  const Case cases[] = {{999.4f, "999 Hz"},     {999.6f, "1.0 kHz"},  {20.0f, "20 Hz"},
                        {19999.0f, "20.0 kHz"}, {2000.0f, "2.0 kHz"}, {1250.0f, "1.3 kHz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plugkit::format_hz_then_khz(c.hz), c.text);
  }
}

// GTK and Qt hosts set the process locale from the environment: under a decimal comma the texts
// keep their point and the parsers still read it.
TEST(Formatters, IgnoreTheProcessLocale) {
  const ::test_support::DecimalCommaLocale comma_locale;
  // Stops here when no such locale exists, since the checks below would then pass without proving
  // anything.
  ASSERT_NE(comma_locale.name(), nullptr) << "no locale with a decimal comma is installed "
                                             "(scripts/deps.sh generates de_DE.UTF-8)";
  EXPECT_EQ(plugkit::format_rounded(12.0f, 1), "12.0");
  EXPECT_EQ(plugkit::format_rounded(-0.5f, 2), "-0.50");
  EXPECT_EQ(plugkit::format_shortest(68.01216f), "68.01216");
  EXPECT_EQ(plugkit::format_hz_then_khz(1250.0f), "1.3 kHz");
  EXPECT_EQ(plugkit::parse_number("0.25"), 0.25f);
  EXPECT_EQ(plugkit::parse_frequency("1.5 kHz"), 1500.0f);
  EXPECT_FALSE(plugkit::parse_number("0,25").has_value());
}

TEST(ParseNumber, AcceptsPlainDecimalsOnly) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  // The whole text must be one number, apart from blanks around it. 1e99 does not fit a float and
  // is refused instead of becoming infinity.
  const Case cases[] = {
      {"12", 12.0f},         {" -3.5 ", -3.5f},     {"+2", 2.0f},           {"1e3", 1000.0f},
      {".5", 0.5f},          {"", std::nullopt},    {"abc", std::nullopt},  {"12abc", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e99", std::nullopt}, {"- 3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plugkit::parse_number(c.text), c.value);
  }
}

TEST(ParseFrequency, ReadsHertzKilohertzAndNoteNames) {
  struct Case {
    const char* text;
    float hz;
  };
  // Notes are tuned to A4 = 440 Hz in equal temperament: C4 is nine semitones lower, 440 *
  // 2^(-9/12) = 261.6256. The minus in "C-1" belongs to the octave number.
  const Case cases[] = {
      {"440", 440.0f},     {"440 Hz", 440.0f}, {"1.5 kHz", 1500.0f}, {"2k", 2000.0f},
      {"2.5KHZ", 2500.0f}, {"A4", 440.0f},     {"a3", 220.0f},       {"C4", 261.6256f},
      {"C#4", 277.1826f},  {"Bb3", 233.0819f}, {"C-1", 8.175799f},   {"G9", 12543.85f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<float> hz = plugkit::parse_frequency(c.text);
    ASSERT_TRUE(hz.has_value());
    EXPECT_NEAR(*hz, c.hz, c.hz * 1e-5f);
  }
  // C10 and B-2 fall outside the accepted span of notes. The last entry has an octave so large
  // that twelve times it exceeds a 32-bit int, so it must be refused before such arithmetic can
  // wrap.
  for (const char* bad : {"", "kHz", "H4", "A", "A4x", "fast", "C10", "B-2", "B444133141"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(plugkit::parse_frequency(bad).has_value());
  }
}

TEST(TextHelpers, TrimAndCompareIgnoringCase) {
  EXPECT_EQ(plugkit::trim("  a b \t"), "a b");
  EXPECT_EQ(plugkit::trim("   "), "");
  EXPECT_TRUE(plugkit::equals_ignore_case("-INF", "-inf"));
  // A shared beginning is not enough; the lengths must match too.
  EXPECT_FALSE(plugkit::equals_ignore_case("off", "of"));
}

}  // namespace
