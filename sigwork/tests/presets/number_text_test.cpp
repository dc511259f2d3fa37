/*
 * Fixes the text form of preset numbers in both directions. Writing gives the shortest positional
 * digits that read back to the same float; reading accepts more forms than writing produces, such
 * as exponents, and refuses the rest with a set reason. A parse result holds a value or an error,
 * so ok() is checked before either is used. Many checks compare bit patterns, because ordinary
 * equality can't tell the two zeros apart.
 */
#include "sigwork/presets/number_text.hpp"

#include "support/decimal_comma_locale.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace sigwork {
namespace {

constexpr float k_inf = std::numeric_limits<float>::infinity();

TEST(PresetNumberText, WritesShortestPositionalText) {
  struct Case {
    float value;
    const char* text;
  };
  // Large and tiny values stay free of exponents. The maximum float is written as its shortest
  // identifying digits, 34028235, padded with zeros, not as its exact decimal value. Negative zero
  // is written as "0", so its sign is lost.
  const Case cases[] = {
      {0.4f, "0.4"},
      {-6.4f, "-6.4"},
      {20000.0f, "20000"},
      {0.00001f, "0.00001"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.5f, "1.5"},
      {123.456f, "123.456"},
      {-100.0f, "-100"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {k_inf, "inf"},
      {-k_inf, "-inf"},
      {1e30f, "1000000000000000000000000000000"},
      {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000"},
      {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_preset_float(c.value), c.text);
  }
}

TEST(PresetNumberText, EveryFiniteFloatReadsBackBitForBit) {
  // A fixed seed draws the same values on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int i = 0; i < 200000; ++i) {
    // Raw 32-bit patterns reach tiny subnormals and huge values alike, which a uniform draw over a
    // numeric range would rarely do. Infinities and NaNs are skipped below.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    const std::string text = format_preset_float(value);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    const auto back = parse_preset_float(text);
    ASSERT_TRUE(back.ok()) << text;
    // Both zeros compare equal to 0.0f, so either one is expected back as positive zero, matching
    // the "0" that the writer gives.
    const float expected = value == 0.0f ? 0.0f : value;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back.value()), std::bit_cast<std::uint32_t>(expected))
        << text;
  }
}

TEST(PresetNumberText, ReadsEveryAcceptedForm) {
  struct Case {
    const char* text;
    float value;
  };
  // Values out of range are not errors: they go to infinity or zero. 3.4028236e38 lies past the
  // halfway point above the largest float and becomes infinity. Half the smallest subnormal is
  // about 7.006e-46, so 7.1e-46 rounds up to it and 7e-46 down to zero. Exponents too long for an
  // integer must still work, and a zero mantissa stays zero whatever its exponent.
  const Case cases[] = {
      {"8", 8.0f},
      {"+5", 5.0f},
      {"-5", -5.0f},
      {"1e3", 1000.0f},
      {"1E+3", 1000.0f},
      {"2.5e-1", 0.25f},
      {"+2.5E-1", 0.25f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-6.4", -6.4f},
      {"0.1000000000000000055511151231257827", 0.1f},
      // 2^24 + 1 lies halfway between two floats: ties go to even, anything above up.
      {"16777217", 16777216.0f},
      {"16777217.000000000001", 16777218.0f},
      {"inf", k_inf},
      {"Infinity", k_inf},
      {"-INF", -k_inf},
      {"+iNfInItY", k_inf},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"3.4028236e38", k_inf},
      {"-1e39", -k_inf},
      {"1e99999999999999999999999", k_inf},
      {"1e-40", 1e-40f},
      {"7.1e-46", std::numeric_limits<float>::denorm_min()},
      {"7e-46", 0.0f},
      {"1e-99999999999999999999999", 0.0f},
      {"0e99999", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = parse_preset_float(c.text);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(result.value()), std::bit_cast<std::uint32_t>(c.value));
  }
}

TEST(PresetNumberText, ReadsVeryLongNumbersToTheNearestEnd) {
  const std::string huge = "1" + std::string(5000, '0');
  const std::string tiny = "-0." + std::string(5000, '0') + "1";
  const auto big = parse_preset_float(huge);
  const auto small = parse_preset_float(tiny);
  ASSERT_TRUE(big.ok());
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(big.value(), k_inf);
  EXPECT_EQ(small.value(), 0.0f);
  // The equality above also holds for negative zero, so the sign needs its own check: a negative
  // number too small to represent keeps its minus.
  EXPECT_TRUE(std::signbit(small.value()));
}

TEST(PresetNumberText, ReadsNanWords) {
  for (const char* text : {"nan", "NaN", "-nan", "+NAN"}) {
    SCOPED_TRACE(text);
    const auto result = parse_preset_float(text);
    ASSERT_TRUE(result.ok());
    // NaN doesn't equal itself, so these words are checked apart from the table of accepted forms.
    EXPECT_TRUE(std::isnan(result.value()));
  }
}

TEST(PresetNumberText, RefusesMalformedFloats) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const char* invalid = "invalid float literal";
  // The whole text must be one number: spaces, a second sign or anything left over makes it
  // invalid. Empty text has a reason of its own.
  const Case cases[] = {
      {"", "cannot parse float from empty string"},
      {"+", invalid},
      {"-", invalid},
      {".", invalid},
      {"e5", invalid},
      {"1e", invalid},
      {"1e+", invalid},
      {"nan(1)", invalid},
      {"infinit", invalid},
      {"infinityy", invalid},
      {"0x10", invalid},
      {"1,5", invalid},
      {" 1", invalid},
      {"1 ", invalid},
      {"++1", invalid},
      {"+-1", invalid},
      {"--1", invalid},
      {"1.2.3", invalid},
      {"8 = 9", invalid},
      {"1e5.5", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = parse_preset_float(c.text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.reason);
  }
}

TEST(PresetNumberText, ReadsIntegersWithTheirFaults) {
  struct Case {
    const char* text;
    std::int32_t value;
    const char* error;  // nullptr when the text reads
  };
  // Digits are read from the left and the first fault decides the reason: "x99999999999" fails on
  // its x, while "99999999999x" is too large before its x is reached. The minimum is legal
  // although its magnitude is one above the maximum, so it can't be read as a positive number and
  // then negated.
  const Case cases[] = {
      {"0", 0, nullptr},
      {"+7", 7, nullptr},
      {"-7", -7, nullptr},
      {"007", 7, nullptr},
      {"2147483647", 2147483647, nullptr},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), nullptr},
      {"", 0, "cannot parse integer from empty string"},
      {"+", 0, "invalid digit found in string"},
      {"-", 0, "invalid digit found in string"},
      {"2.5", 0, "invalid digit found in string"},
      {" 1", 0, "invalid digit found in string"},
      {"x99999999999", 0, "invalid digit found in string"},
      {"2147483648", 0, "number too large to fit in target type"},
      {"99999999999x", 0, "number too large to fit in target type"},
      {"-2147483649", 0, "number too small to fit in target type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = parse_preset_int(c.text);
    if (c.error == nullptr) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result.value(), c.value);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

// A host may set a locale with a decimal comma; the preset text must not follow it.
TEST(PresetNumberText, IgnoresTheProcessLocale) {
  // Stays in scope for the whole test, so both the write and the reads below run under the comma
  // locale.
  const ::test_support::DecimalCommaLocale comma_locale;
  // Without such a locale the checks below would prove nothing, so the test fails instead of
  // passing quietly.
  ASSERT_NE(comma_locale.name(), nullptr) << "no locale with a decimal comma is installed "
                                             "(scripts/deps.sh generates de_DE.UTF-8)";
  const std::string written = format_preset_float(-6.4f);
  const auto read_point = parse_preset_float("0.25");
  const auto read_comma = parse_preset_float("0,25");
  EXPECT_EQ(written, "-6.4");
  ASSERT_TRUE(read_point.ok());
  EXPECT_EQ(read_point.value(), 0.25f);
  EXPECT_FALSE(read_comma.ok());
}

}  // namespace
}  // namespace sigwork
