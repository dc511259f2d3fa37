/*
 * Checks the behaviour of a float parameter seen from the plug-in, the host and the audio path.
 * Values enter as plain numbers, normalised 0 to 1 numbers, typed text or a modulation offset, and
 * the tests read them back through the other routes. The base value and the offset are kept apart:
 * value() shows their clamped sum, unmodulated_value() the base alone. Smoothing tests call
 * prepare() with a sample rate, then pull samples with smoothed_next(). Exact comparisons mark
 * values that must survive unchanged; tolerances mark values that pass through rounding
 * arithmetic.
 */
#include "plugkit/float_param.hpp"

#include "plugkit/formatters.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using plugkit::FloatParam;
using plugkit::FloatRange;
using plugkit::ParamFlags;
using plugkit::SmoothingStyle;

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_inf = std::numeric_limits<float>::infinity();

FloatParam frequency_param() {
  return FloatParam("Flute Corner", 150.0f, FloatRange::skewed(40.0f, 8000.0f, 0.5f))
      .with_unit(" Hz")
      .with_value_to_string([](float v) { return plugkit::format_rounded(v, 0); });
}

TEST(FloatParam, StartsAtItsDefault) {
  const FloatParam p = frequency_param();
  EXPECT_EQ(p.value(), 150.0f);
  EXPECT_EQ(p.unmodulated_value(), 150.0f);
  EXPECT_EQ(p.default_value(), 150.0f);
  // The inverse of the skew: (150 - 40) / 7960 is about 0.0138, and its square root is about
  // 0.1176.
  EXPECT_NEAR(p.normalized_value(), std::sqrt(110.0f / 7960.0f), 1e-6f);
  EXPECT_EQ(p.default_normalized_value(), p.normalized_value());
  EXPECT_EQ(p.kind(), plugkit::ParamKind::float_param);
  EXPECT_EQ(p.name(), "Flute Corner");
  EXPECT_EQ(p.unit(), " Hz");
}

TEST(FloatParam, IgnoresNonFiniteValuesFromEverySetter) {
  struct Case {
    const char* label;
    float value;
  };
  const Case cases[] = {{"nan", k_nan}, {"+inf", k_inf}, {"-inf", -k_inf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FloatParam p = frequency_param();
    // Moves off the default first, so a rejected input that fell back to 150 or to a range end
    // would show up as a wrong value.
    p.set_value(1000.0f);
    EXPECT_FALSE(p.set_normalized_value(c.value));
    EXPECT_FALSE(p.set_value(c.value));
    // The result of this call is not looked at; that the offset was ignored shows below, where it
    // is still 0 and value() still equals the base.
    p.set_modulation_offset(c.value);
    EXPECT_EQ(p.value(), 1000.0f);
    EXPECT_EQ(p.unmodulated_value(), 1000.0f);
    EXPECT_EQ(p.modulation_offset(), 0.0f);
  }
}

TEST(FloatParam, ClampsValuesIntoItsRange) {
  FloatParam p = frequency_param();
  p.set_value(1.0f);
  EXPECT_EQ(p.value(), 40.0f);
  // Normalised input is clamped to 1 before it is stored, so both the plain and the normalised
  // reading sit at the top.
  p.set_normalized_value(2.0f);
  EXPECT_EQ(p.value(), 8000.0f);
  EXPECT_EQ(p.normalized_value(), 1.0f);
}

TEST(FloatParam, KeepsTheHostsNormalisedValueWhenContinuous) {
  FloatParam p = frequency_param();
  p.set_normalized_value(0.3f);
  // Exact on purpose: the host must read back the number it wrote, not one recomputed from the
  // rounded plain value.
  EXPECT_EQ(p.normalized_value(), 0.3f);
  // 0.3 squared is 0.09, which gives 40 + 716.4 = 756.4.
  EXPECT_NEAR(p.value(), 40.0f + 0.09f * 7960.0f, 1e-3f);
}

TEST(FloatParam, ModulationOffsetIsNonDestructive) {
  FloatParam p("Mix", 0.5f, FloatRange::linear(0.0f, 1.0f));
  // The offset is in normalised units. On this 0 to 1 linear range these equal plain units, so 0.5
  // + 0.25 reads as 0.75.
  p.set_modulation_offset(0.25f);
  EXPECT_FLOAT_EQ(p.value(), 0.75f);
  EXPECT_FLOAT_EQ(p.modulated_normalized_value(), 0.75f);
  EXPECT_EQ(p.unmodulated_value(), 0.5f);
  EXPECT_EQ(p.normalized_value(), 0.5f);

  // A new base value keeps the offset on top of it; the sum is clamped to the range.
  p.set_value(0.9f);
  // 0.9 + 0.25 = 1.15 is clamped to 1 only when read. The base stays at 0.9, which is why clearing
  // the offset brings it back.
  EXPECT_FLOAT_EQ(p.value(), 1.0f);
  p.set_modulation_offset(0.0f);
  EXPECT_FLOAT_EQ(p.value(), 0.9f);

  // An offset larger than the whole range is accepted; the sum 0.9 - 2 is clamped to the bottom.
  // The reset that follows must clear the offset as well as the base, or value() would stay at 0.
  p.set_modulation_offset(-2.0f);
  EXPECT_EQ(p.value(), 0.0f);
  p.reset_to_default();
  EXPECT_EQ(p.value(), 0.5f);
  EXPECT_EQ(p.modulation_offset(), 0.0f);
}

// The default lies on a steep skew, where a trip through the normalised value could move the last
// bits. Exact equality demands that the reset restores the plain default itself.
TEST(FloatParam, ResetLandsExactlyOnTheDefault) {
  FloatParam p("Gain", 0.0630957f, FloatRange::skewed(0.001f, 3.9810717f, 0.16660678f));
  p.set_normalized_value(0.9f);
  p.set_modulation_offset(0.1f);
  p.reset_to_default();
  EXPECT_EQ(p.unmodulated_value(), 0.0630957f);
  EXPECT_EQ(p.value(), 0.0630957f);
  EXPECT_EQ(p.normalized_value(), p.default_normalized_value());
}

// A host shows and hands back the normalised values it reads; the plain values behind them
// stay exactly what the plug-in set: default, state value or typed number.
TEST(FloatParam, PlainValuesItSetsComeBackExactlyThroughTheHost) {
  // The typed text is also the expected output further down, so a new row must spell its number in
  // the shortest form: "21", not "21.0".
  const struct Case {
    float default_plain;
    FloatRange range;
    const char* typed;
    float typed_plain;
  } cases[] = {
      {105.0f, FloatRange::skewed(0.0f, 400.0f, 0.5f), "21", 21.0f},
      {105.0f, FloatRange::skewed(0.0f, 400.0f, 0.5f), "333.3", 333.3f},
      {0.3f, FloatRange::skewed(0.02f, 2.0f, 0.5f), "0.35", 0.35f},
      {0.6f, FloatRange::skewed(0.05f, 10.0f, 0.35355338f), "7.77", 7.77f},
      {0.0630957f, FloatRange::skewed(0.001f, 3.9810717f, 0.16660678f), "0.5", 0.5f},
      {6.8f, FloatRange::linear(0.0f, 100.0f), "33.3", 33.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.default_plain);
    FloatParam p(" ", c.default_plain, c.range);
    EXPECT_EQ(p.normalized_value_to_string(p.default_normalized_value(), false),
              plugkit::format_shortest(c.default_plain));
    p.set_normalized_value(p.default_normalized_value());
    EXPECT_EQ(p.unmodulated_value(), c.default_plain);

    // Held in double, because narrowing the normalised value to float can shift the plain value it
    // stands for.
    const std::optional<double> typed = p.string_to_normalized_value(c.typed);
    ASSERT_TRUE(typed.has_value());
    p.set_normalized_value(*typed);
    EXPECT_EQ(p.unmodulated_value(), c.typed_plain);
    EXPECT_EQ(p.normalized_value_to_string(p.normalized_value(), false), c.typed);

    // A value set as plain, as a state load does, read and written back by the host.
    p.set_value(c.typed_plain);
    const double reported = p.normalized_value();
    // The reset moves the parameter away, so the write below has to rebuild the plain value from
    // the reported number instead of finding it still in place.
    p.reset_to_default();
    p.set_normalized_value(reported);
    EXPECT_EQ(p.unmodulated_value(), c.typed_plain);
  }
}

// A host that keeps normalised values in single precision hands a value back a hair off the one
// it was given (105 Hz on a skewed range comes back as 104.99999 Hz); the text still names the
// value it came from, while a value further off keeps its own text.
TEST(FloatParam, ASinglePrecisionHostValueReadsAsThePlainValueItCameFrom) {
  // The 104.99 row guards the other side of the tolerance: it lies close to 105 but is a value of
  // its own, and its text must not be pulled to the rounder number.
  const struct Case {
    float plain;
    FloatRange range;
  } cases[] = {
      {105.0f, FloatRange::skewed(0.0f, 400.0f, 0.5f)},
      {333.3f, FloatRange::skewed(0.0f, 400.0f, 0.5f)},
      {150.0f, FloatRange::skewed(40.0f, 8000.0f, 0.5f)},
      {2.7f, FloatRange::skewed(0.0f, 64.0f, 0.25f)},
      {1000.0f, FloatRange::skewed(20.0f, 20000.0f, 0.25f)},
      {0.35f, FloatRange::skewed(0.02f, 2.0f, 0.5f)},
      {7.77f, FloatRange::skewed(0.05f, 10.0f, 0.35355338f)},
      {0.0630957f, FloatRange::skewed(0.001f, 3.9810717f, 0.16660678f)},
      {-0.25f, FloatRange::symmetrical_skewed(-1.0f, 1.0f, 0.5f, 0.0f)},
      {0.66f, FloatRange::reversed(FloatRange::linear(0.0f, 1.0f))},
      {104.99f, FloatRange::skewed(0.0f, 400.0f, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const FloatParam p(" ", c.plain, c.range);
    const double exact = p.default_normalized_value();
    // The cast rounds to float and the assignment widens again, which leaves a double holding only
    // single precision, just as such a host would return it.
    const double single = static_cast<float>(exact);
    EXPECT_EQ(p.normalized_value_to_string(single, false), plugkit::format_shortest(c.plain));
    EXPECT_EQ(p.normalized_value_to_string(exact, false), plugkit::format_shortest(c.plain));
  }
}

// With a step size the stored value is the snapped one, so the normalised reading becomes 3 / 8 =
// 0.375 instead of the 0.43 that was written. The previews apply the same snapping without
// changing the parameter: 0.99 * 8 = 7.92 gives 8, and 2.2 snaps to 2, which is 2 / 8 = 0.25.
TEST(FloatParam, SnapsSteppedValuesAndRenormalises) {
  FloatParam p = FloatParam("Slider", 3.0f, FloatRange::linear(0.0f, 8.0f)).with_step_size(1.0f);
  EXPECT_EQ(p.step_count(), 8);
  p.set_normalized_value(0.43f);  // 3.44
  EXPECT_EQ(p.value(), 3.0f);
  EXPECT_EQ(p.normalized_value(), 3.0f / 8.0f);
  p.set_value(6.6f);
  EXPECT_EQ(p.value(), 7.0f);
  EXPECT_EQ(p.preview_plain(0.99f), 8.0f);
  EXPECT_EQ(p.preview_normalized(2.2f), 0.25f);
}

TEST(FloatParam, TextsCarryTheUnitOnlyWhenAsked) {
  const FloatParam p = frequency_param();
  const float n = p.preview_normalized(2030.0f);
  EXPECT_EQ(p.normalized_value_to_string(n, false), "2030");
  EXPECT_EQ(p.normalized_value_to_string(n, true), "2030 Hz");
}

TEST(FloatParam, AWordValueTakesNoUnit) {
  // A word at the bottom; "-inf" stands for a number and keeps the unit like the others.
  const FloatParam p = FloatParam("Low Cut", 100.0f, FloatRange::linear(0.0f, 400.0f))
                           .with_unit(" Hz")
                           .with_value_to_string([](float v) -> std::string {
                             // The two thresholds split the test values: 0 falls to the word, 20
                             // to "-inf", and 100 and 400 to digits. The unit is chosen by looking
                             // at the resulting text, not at the plain value.
                             if (v < 10.0f) return "Off";
                             if (v < 30.0f) return "-inf";
                             return plugkit::format_rounded(v, 0);
                           });
  struct Case {
    float plain;
    const char* text;
  };
  const Case cases[] = {{0.0f, "Off"}, {20.0f, "-inf Hz"}, {100.0f, "100 Hz"}, {400.0f, "400 Hz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const float n = p.preview_normalized(c.plain);
    EXPECT_EQ(p.normalized_value_to_string(n, true), c.text);
  }
}

TEST(FloatParam, ReadsTextWithOrWithoutItsUnit) {
  const FloatParam p = frequency_param();
  struct Case {
    const char* text;
    float plain;
  };
  // The unit is matched without regard to case, its leading space or surrounding blanks. Numbers
  // outside 40 to 8000 are still accepted and end at the nearer bound.
  const Case cases[] = {
      {"2030", 2030.0f},      {"2030 Hz", 2030.0f},
      {"  2030hz ", 2030.0f}, {"1e4", 8000.0f},  // clamped to the range
      {"10", 40.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<float> n = p.string_to_normalized_value(c.text);
    ASSERT_TRUE(n.has_value());
    EXPECT_NEAR(p.preview_plain(*n), c.plain, 0.05f);
  }
  // "nan" and "inf" are refused although common C parsers read them as numbers. A lone unit leaves
  // no number behind, and text after the unit is not skipped.
  for (const char* bad : {"", "Hz", "abc", "nan", "inf", "12 kHz z"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(p.string_to_normalized_value(bad).has_value());
  }
}

TEST(FloatParam, CustomParserSeesTheTextWithoutTheUnit) {
  // Declared before the parameter because the parser keeps a reference to it and writes to it on
  // each call.
  std::string seen;
  const FloatParam p =
      FloatParam("Pre-delay", 0.0f, FloatRange::linear(0.0f, 0.25f))
          .with_unit(" ms")
          .with_string_to_value([&seen](std::string_view text) -> std::optional<float> {
            seen = std::string(text);
            const std::optional<float> ms = plugkit::parse_number(text);
            if (!ms) return std::nullopt;
            // The text is in milliseconds while the plain value is in seconds, so 40 becomes 0.04,
            // inside the range of 0 to 0.25.
            return *ms / 1000.0f;
          });
  const std::optional<float> n = p.string_to_normalized_value("40 ms");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(seen, "40");
  EXPECT_NEAR(p.preview_plain(*n), 0.04f, 1e-6f);
}

TEST(FloatParam, PlainValueOfATextIsNotClampedSoCallersCanRefuseIt) {
  const FloatParam p =
      frequency_param().with_string_to_value([](std::string_view text) -> std::optional<float> {
        // Returns 5, below the minimum of 40, to show that the result of a custom parser is passed
        // on unclamped just like a typed number.
        if (text == "low") return 5.0f;
        return plugkit::parse_number(text);
      });
  struct Case {
    const char* text;
    std::optional<float> plain;
  };
  const Case cases[] = {
      {"9999 Hz", 9999.0f}, {"10", 10.0f},          {"low", 5.0f},
      {"2030hz", 2030.0f},  {"loud", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(p.string_to_plain(c.text), c.plain);
  }
}

TEST(FloatParam, DefaultTextIsTheShortestNumber) {
  const FloatParam p("Mix", 0.3f, FloatRange::linear(0.0f, 1.0f));
  EXPECT_EQ(p.normalized_value_to_string(p.normalized_value(), true), "0.3");
}

TEST(FloatParam, SmootherFollowsTheModulatedValueOnTheAudioThread) {
  FloatParam p = FloatParam("Key Click", 0.0f, FloatRange::linear(0.0f, 1.0f))
                     .with_smoother(SmoothingStyle::linear(20.0f));
  // Must come before the value changes: prepare() starts the smoother at the current value, here
  // 0. At 1000 samples per second the 20 ms ramp takes 20 samples, so each call moves by 0.05.
  p.prepare(1000.0f);
  p.set_value(1.0f);
  EXPECT_EQ(p.value(), 1.0f);  // unsmoothed readers see the new value at once
  float last = 0.0f;
  for (int i = 0; i < 20; ++i) {
    const float v = p.smoothed_next();
    EXPECT_GT(v, last);
    last = v;
  }
  EXPECT_EQ(last, 1.0f);
  p.set_modulation_offset(-0.5f);
  // The offset sets a new target of 0.5. The first of 20 steps covers 0.5 / 20 = 0.025, giving
  // 0.975.
  EXPECT_NEAR(p.smoothed_next(), 1.0f - 0.5f / 20.0f, 1e-6f);
}

TEST(FloatParam, SnapRequestSkipsTheRamp) {
  FloatParam p = FloatParam("Gain", 1.0f, FloatRange::skewed(0.001f, 4.0f, 0.2f))
                     .with_smoother(SmoothingStyle::logarithmic(50.0f));
  p.prepare(48000.0f);
  p.set_value(0.01f);
  // Without the request the 50 ms ramp would take 2400 samples at this rate. The next smoothed
  // sample has to be the target itself, with no ramp left running.
  p.request_smoother_snap();
  EXPECT_EQ(p.smoothed_next(), 0.01f);
  EXPECT_FALSE(p.smoother().is_smoothing());
}

TEST(FloatParam, CountsEveryChangeThatCanMoveTheSmoothedValue) {
  struct Case {
    const char* label;
    void (*change)(FloatParam&);
  };
  // A snap request and prepare() leave the plain value alone but still move the smoothed one, so
  // they count too. The reset runs on a parameter already at its default and must count even then.
  // Only a count above zero is required, so one change may add more than one.
  const Case cases[] = {
      {"value", [](FloatParam& p) { p.set_value(0.25f); }},
      {"normalised value", [](FloatParam& p) { p.set_normalized_value(0.75f); }},
      {"modulation offset", [](FloatParam& p) { p.set_modulation_offset(0.1f); }},
      {"snap request", [](FloatParam& p) { p.request_smoother_snap(); }},
      {"reset", [](FloatParam& p) { p.reset_to_default(); }},
      {"prepare", [](FloatParam& p) { p.prepare(48000.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FloatParam p = FloatParam("Mix", 0.5f, FloatRange::linear(0.0f, 1.0f))
                       .with_smoother(SmoothingStyle::linear(20.0f));
    std::atomic<std::uint32_t> changes{0};
    p.count_changes_in(changes);
    c.change(p);
    EXPECT_GT(changes.load(), 0u);
  }
}

TEST(FloatParam, PrepareStartsTheSmootherAtTheCurrentValue) {
  FloatParam p = FloatParam("Mix", 0.0f, FloatRange::linear(0.0f, 1.0f))
                     .with_smoother(SmoothingStyle::linear(20.0f));
  // Set before prepare(), the reverse of the ramp test: the smoother must start at 0.8, not ramp
  // up from the default of 0.
  p.set_value(0.8f);
  p.prepare(44100.0f);
  EXPECT_EQ(p.smoothed_current(), 0.8f);
  EXPECT_EQ(p.smoothed_next(), 0.8f);
}

TEST(FloatParam, MovedParameterKeepsEverything) {
  FloatParam original = frequency_param();
  original.set_value(500.0f);
  const FloatParam moved(std::move(original).non_automatable());
  EXPECT_EQ(moved.value(), 500.0f);
  EXPECT_EQ(moved.unit(), " Hz");
  // Shows that the formatter moved along with the value and unit; the default text alone would not
  // prove it for every number, but the flags and texts are read from the new object only.
  EXPECT_EQ(moved.normalized_value_to_string(moved.normalized_value(), true), "500 Hz");
  EXPECT_FALSE(moved.is_automatable());
  EXPECT_FALSE(moved.is_hidden());
}

TEST(FloatParam, FlagsCombine) {
  const FloatParam visible = FloatParam("A", 0.0f, FloatRange::linear(0.0f, 1.0f));
  const FloatParam hidden = FloatParam("B", 0.0f, FloatRange::linear(0.0f, 1.0f)).hidden();
  EXPECT_TRUE(visible.is_automatable());
  EXPECT_FALSE(visible.is_hidden());
  EXPECT_TRUE(hidden.is_hidden());
  // Hiding also takes automation away, whereas non_automatable() leaves a parameter visible.
  EXPECT_FALSE(hidden.is_automatable());
  EXPECT_TRUE(plugkit::has_flag(hidden.flags(), ParamFlags::hidden));
}

}  // namespace
