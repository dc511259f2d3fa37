/*
 * Checks the parameters that hold discrete values: integers, switches and named choices. They
 * share the normalised interface of the float parameter, but a written number is first rounded to
 * one of the allowed values, so reading it back gives the position of that value. The tests follow
 * values through clamping, modulation, text and variant ids. The last one checks that changes
 * reach a shared atomic counter, even after the parameter has been moved.
 */
#include "plugkit/bool_param.hpp"
#include "plugkit/enum_param.hpp"
#include "plugkit/int_param.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using plugkit::BoolParam;
using plugkit::EnumParam;
using plugkit::EnumVariant;
using plugkit::IntParam;
using plugkit::IntRange;

constexpr float k_param_nan = std::numeric_limits<float>::quiet_NaN();

TEST(IntRange, MapsIndicesAndNormalisedValues) {
  struct Case {
    const char* label;
    IntRange range;
    float normalized;
    int index;
  };
  // The number is scaled by the width of the range and rounded: 0.49 * 15 = 7.35 gives 7, while
  // 0.5 * 15 = 7.5 goes up to 8. Reversed, 0.25 * 4 = 1 is counted down from the top, giving 3.
  // NaN ends at the minimum.
  const Case cases[] = {
      {"octave low", IntRange::linear(-2, 2), 0.0f, -2},
      {"octave centre", IntRange::linear(-2, 2), 0.5f, 0},
      {"rounds to nearest", IntRange::linear(0, 15), 0.49f, 7},
      {"rounds half up", IntRange::linear(0, 15), 0.5f, 8},
      {"reversed mirrors", IntRange::reversed(IntRange::linear(0, 4)), 0.25f, 3},
      {"clamps below", IntRange::linear(1, 4), -3.0f, 1},
      {"clamps above", IntRange::linear(1, 4), 7.0f, 4},
      {"not finite", IntRange::linear(1, 4), k_param_nan, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.range.unnormalize(c.normalized), c.index);
  }
  const IntRange reversed = IntRange::reversed(IntRange::linear(0, 4));
  // Counted from the top: (4 - 3) / 4 = 0.25.
  EXPECT_EQ(reversed.normalize(3), 0.25f);
  EXPECT_EQ(IntRange::linear(-2, 2).normalize(1), 0.75f);
  EXPECT_EQ(IntRange::linear(-2, 2).normalize(9), 1.0f);
}

TEST(IntParam, ValuesAreClampedAndNonFiniteIgnored) {
  IntParam p("Octave", 0, IntRange::linear(-2, 2));
  p.set_value(5);
  EXPECT_EQ(p.value(), 2);
  EXPECT_FALSE(p.set_normalized_value(k_param_nan));
  EXPECT_EQ(p.value(), 2);
  EXPECT_TRUE(p.set_normalized_value(0.25f));
  // 0.25 * 4 = 1 step above the minimum of -2.
  EXPECT_EQ(p.value(), -1);
  EXPECT_EQ(p.normalized_value(), 0.25f);
  // Counts the steps between values, one fewer than the five values themselves.
  EXPECT_EQ(p.step_count(), 4);
}

TEST(IntParam, ModulationOffsetMovesTheValueOnly) {
  IntParam p("Kind", 2, IntRange::linear(0, 10));
  // The offset is added on the normalised scale: 2 / 10 + 0.3 = 0.5, which reads as 5. The base
  // stays at 2 and returns once the offset is cleared.
  p.set_modulation_offset(0.3f);
  EXPECT_EQ(p.value(), 5);
  EXPECT_EQ(p.unmodulated_value(), 2);
  EXPECT_FLOAT_EQ(p.modulated_normalized_value(), 0.5f);
  p.set_modulation_offset(0.0f);
  EXPECT_EQ(p.value(), 2);
}

TEST(IntParam, TextsRoundTrip) {
  const IntParam p = IntParam("Voices", 2, IntRange::linear(1, 4)).with_unit(" voices");
  // Takes each allowed value to text and back, unit included, so a mismatch between formatter and
  // parser shows for the value concerned.
  for (int v = 1; v <= 4; ++v) {
    SCOPED_TRACE(v);
    const std::string text = p.normalized_value_to_string(p.preview_normalized(v), true);
    EXPECT_EQ(text, std::to_string(v) + " voices");
    const std::optional<float> n = p.string_to_normalized_value(text);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(p.preview_plain(*n), v);
  }
  // Reading text as a normalised value clamps, so 9 becomes 4 here, unlike string_to_plain().
  EXPECT_EQ(p.preview_plain(*p.string_to_normalized_value("9")), 4);
  EXPECT_FALSE(p.string_to_normalized_value("many").has_value());
}

TEST(IntParam, NumberOfATextIsNeitherRoundedNorClamped) {
  const IntParam plain = IntParam("Octave", 0, IntRange::linear(-2, 2)).with_unit(" oct");
  // A custom parser replaces the built-in number reading altogether: it knows only "all", so even
  // "3" is refused. Its answer of 12 lies above the maximum of 4 to show that string_to_plain()
  // passes it on as it is.
  const IntParam custom =
      IntParam("Voices", 2, IntRange::linear(1, 4))
          .with_string_to_value([](std::string_view text) -> std::optional<int> {
            if (text == "all") return 12;
            return std::nullopt;
          });
  struct Case {
    // A pointer lets one table cover both parameters; they outlive the table because they are
    // declared before it.
    const IntParam* param;
    const char* text;
    std::optional<float> number;
  };
  const Case cases[] = {
      {&plain, "7", 7.0f},          {&plain, "-3 oct", -3.0f}, {&plain, "1.5", 1.5f},
      {&plain, "up", std::nullopt}, {&custom, "all", 12.0f},   {&custom, "3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.param->string_to_plain(c.text), c.number);
  }
  // The same text through the normalised route is clamped from 12 to 4.
  EXPECT_EQ(custom.preview_plain(*custom.string_to_normalized_value("all")), 4);
}

TEST(IntParam, AWordValueTakesNoUnit) {
  const IntParam p = IntParam("Steps", 0, IntRange::linear(0, 16))
                         .with_unit(" steps")
                         .with_value_to_string([](int v) {
                           // The explicit std::string gives both branches of the conditional one
                           // type, which also fixes the return type of the lambda.
                           return v == 0 ? std::string("Free") : std::to_string(v);
                         });
  EXPECT_EQ(p.normalized_value_to_string(p.preview_normalized(0), true), "Free");
  EXPECT_EQ(p.normalized_value_to_string(p.preview_normalized(3), true), "3 steps");
}

TEST(BoolParam, NormalisedIsOneOrZero) {
  BoolParam p("Vibrato", false);
  EXPECT_EQ(p.normalized_value(), 0.0f);
  // The switch keeps only on or off, so the 0.7 is not remembered and the normalised value reads
  // as 1.
  p.set_normalized_value(0.7f);
  EXPECT_TRUE(p.value());
  EXPECT_EQ(p.normalized_value(), 1.0f);
  p.set_normalized_value(0.2f);
  EXPECT_FALSE(p.value());
  // Switched on first, so a NaN wrongly taken as off would be noticed.
  p.set_value(true);
  EXPECT_FALSE(p.set_normalized_value(k_param_nan));
  EXPECT_TRUE(p.value());
  EXPECT_EQ(p.step_count(), 1);
}

TEST(BoolParam, ModulationCanFlipItWithoutChangingTheBase) {
  BoolParam p("Brake", false);
  // Off counts as 0, and 0 + 0.6 is enough to read as on, while the base stays off.
  p.set_modulation_offset(0.6f);
  EXPECT_TRUE(p.value());
  EXPECT_FALSE(p.unmodulated_value());
  p.set_modulation_offset(0.0f);
  EXPECT_FALSE(p.value());
}

TEST(BoolParam, ReadsCommonWords) {
  const BoolParam p("Tab", false);
  EXPECT_EQ(p.normalized_value_to_string(1.0f, true), "On");
  EXPECT_EQ(p.normalized_value_to_string(0.0f, true), "Off");
  struct Case {
    const char* text;
    float normalized;
  };
  // Blanks and letter case are ignored, and several words as well as digits stand for the two
  // states.
  const Case cases[] = {{"On", 1.0f}, {" off ", 0.0f}, {"TRUE", 1.0f}, {"no", 0.0f}, {"1", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(p.string_to_normalized_value(c.text), c.normalized);
  }
  EXPECT_FALSE(p.string_to_normalized_value("maybe").has_value());
}

// Each variant pairs a display name with an id. The default is the last one, so the parameter
// starts at normalised 1.0; the counting test depends on this when it picks a value to move to.
EnumParam bass_level() {
  return EnumParam("Bass Level", 2, {{"P", "p"}, {"Mf", "mf"}, {"F", "f"}});
}

TEST(EnumParam, ShowsNamesAndStoresIds) {
  EnumParam p = bass_level();
  EXPECT_EQ(p.variant_count(), 3);
  EXPECT_EQ(p.index(), 2);
  EXPECT_EQ(p.normalized_value(), 1.0f);
  // With three variants there are two steps, so 0.5 * 2 = 1 selects the middle one.
  EXPECT_EQ(p.normalized_value_to_string(0.5f, true), "Mf");
  EXPECT_EQ(p.variant_id(1), "mf");
  EXPECT_EQ(p.index_of_id("mf"), 1);
  EXPECT_FALSE(p.index_of_id("MF").has_value());  // ids are exact
  EXPECT_FALSE(p.index_of_id("ff").has_value());
  p.set_index(0);
  EXPECT_EQ(p.variant_name(p.index()), "P");
  // value<Level>() matches enumerators to variants by position, so the enum must list them in the
  // same order as the parameter does.
  enum class Level { soft, medium, loud };
  EXPECT_EQ(p.value<Level>(), Level::soft);
}

TEST(EnumParam, ReadsNamesIdsAndIndices) {
  const EnumParam p(
      "Filter Mode", 0,
      {{"Lowpass", "lp"}, {"Highpass", "hp"}, {"Bandpass", "bp"}, {"Notch", "notch"}});
  struct Case {
    const char* text;
    int index;
  };
  // Typed text may be a name, an id or an index, and here "BP" finds the id "bp" despite its case.
  // This is looser than index_of_id(), which wants the exact id.
  const Case cases[] = {{"Highpass", 1}, {"notch", 3}, {"BP", 2}, {"0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<float> n = p.string_to_normalized_value(c.text);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(p.preview_plain(*n), c.index);
  }
  // The four variants have indices 0 to 3, so "4" is one too high; "1.5" is not a whole index.
  for (const char* bad : {"Allpass", "4", "1.5", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(p.string_to_normalized_value(bad).has_value());
  }
}

TEST(EnumParam, DefaultIsClampedAndFlagsApply) {
  const EnumParam p =
      EnumParam("Model", 7, {{"Continental", "continental"}, {"Compact", "compact"}})
          .non_automatable();
  // The default of 7 is clamped to the last of the two variants, index 1.
  EXPECT_EQ(p.index(), 1);
  EXPECT_EQ(p.default_index(), 1);
  EXPECT_FALSE(p.is_automatable());
  EXPECT_FALSE(p.is_hidden());
}

// Whoever keeps what it built from a parameter while the count stands must hear of every
// change of the value the audio path reads; a write of a moved parameter elsewhere must not
// count here.
TEST(DiscreteParams, CountEveryChangeOfTheValueRead) {
  struct Case {
    const char* label;
    // Takes all three parameters so that one function pointer type fits each row; a row changes
    // just one of them and leaves the others unnamed.
    void (*change)(IntParam&, BoolParam&, EnumParam&);
  };
  const Case cases[] = {
      {"int value", [](IntParam& p, BoolParam&, EnumParam&) { p.set_value(2); }},
      {"int normalised", [](IntParam& p, BoolParam&, EnumParam&) { p.set_normalized_value(1.0); }},
      {"int offset", [](IntParam& p, BoolParam&, EnumParam&) { p.set_modulation_offset(0.5f); }},
      {"int reset", [](IntParam& p, BoolParam&, EnumParam&) { p.reset_to_default(); }},
      {"bool value", [](IntParam&, BoolParam& p, EnumParam&) { p.set_value(true); }},
      {"bool normalised", [](IntParam&, BoolParam& p, EnumParam&) { p.set_normalized_value(1.0); }},
      {"bool offset", [](IntParam&, BoolParam& p, EnumParam&) { p.set_modulation_offset(0.7f); }},
      {"bool reset", [](IntParam&, BoolParam& p, EnumParam&) { p.reset_to_default(); }},
      {"enum index", [](IntParam&, BoolParam&, EnumParam& p) { p.set_index(1); }},
      {"enum normalised", [](IntParam&, BoolParam&, EnumParam& p) { p.set_normalized_value(0.0); }},
      {"enum offset", [](IntParam&, BoolParam&, EnumParam& p) { p.set_modulation_offset(-0.5f); }},
      {"enum reset", [](IntParam&, BoolParam&, EnumParam& p) { p.reset_to_default(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IntParam counted_int("Octave", 0, IntRange::linear(-2, 2));
    BoolParam counted_bool("Vibrato", false);
    EnumParam counted_enum = bass_level();
    // A fresh counter for each row, shared by the three parameters, so a count can only come from
    // this row's change.
    std::atomic<std::uint32_t> changes{0};
    counted_int.count_changes_in(changes);
    counted_bool.count_changes_in(changes);
    counted_enum.count_changes_in(changes);
    EXPECT_TRUE(counted_enum.counts_changes());
    // Moved parameters keep counting where they counted.
    IntParam i(std::move(counted_int));
    BoolParam b(std::move(counted_bool));
    EnumParam e(std::move(counted_enum));
    // Neither registering the counter nor moving the parameters may count as a change, or the
    // check after the call would prove nothing.
    EXPECT_EQ(changes.load(), 0u);
    c.change(i, b, e);
    EXPECT_GT(changes.load(), 0u);
  }
  IntParam uncounted("Octave", 0, IntRange::linear(-2, 2));
  EXPECT_FALSE(uncounted.counts_changes());
  uncounted.set_value(1);  // no counter: nothing to count, nothing breaks
  EXPECT_EQ(uncounted.value(), 1);
}

}  // namespace
