/*
 * Checks how a parameter set is written as JSON text and read back, using a small Params subclass.
 * The fixture moves its set off the defaults and keeps the id map; write_state turns map and
 * fields into text, and read_state applies text to a set and returns either an error or what it
 * applied and skipped. A state that is refused changes nothing, while an unusable parameter costs
 * only itself. Repeated keys, deep nesting, large key counts and exhausted memory are tested for
 * defined results too.
 */
#include "plugkit/state.hpp"

#include "plugkit/log.hpp"
#include "support/allocation_counter.hpp"
#include "support/cpu_time.hpp"
#include "support/decimal_comma_locale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

using plugkit::BoolParam;
using plugkit::EnumParam;
using plugkit::FloatParam;
using plugkit::FloatRange;
using plugkit::IntParam;
using plugkit::IntRange;

// A small parameter set with one parameter of each kind and recorded fields.
class TestParams final : public plugkit::Params {
 public:
  FloatParam gain = FloatParam("Gain", 0.5f, FloatRange::linear(0.0f, 2.0f));
  FloatParam tune = FloatParam("Tune", 440.0f, FloatRange::linear(415.0f, 466.0f));
  IntParam octave = IntParam("Octave", 0, IntRange::linear(-2, 2));
  BoolParam vib = BoolParam("Vibrato", false);
  EnumParam model = EnumParam("Model", 0, {{"Continental", "continental"}, {"Compact", "compact"}});

  // Saved states use these ids, not member or display names: tune is stored as "tuning" and vib as
  // "vib_on". The entries refer to this object's members, so a map must not outlive its set.
  plugkit::ParamMap param_map() override {
    return {{"gain", gain, ""},
            {"tuning", tune, ""},
            {"octave", octave, ""},
            {"vib_on", vib, "Vibrato"},
            {"model", model, ""}};
  }
  plugkit::FieldMap serialize_fields() const override { return saved_fields; }
  // Appends instead of overwriting, so tests can tell no call from one or several: a refused state
  // must leave the list empty, and an accepted one must add exactly one entry.
  void deserialize_fields(const plugkit::FieldMap& fields) override {
    restored_fields.push_back(fields);
  }

  plugkit::FieldMap saved_fields;
  std::vector<plugkit::FieldMap> restored_fields;
};

// The floats are compared with ==, so a round trip has to give back the very same numbers.
struct Snapshot {
  float gain;
  float tune;
  int octave;
  bool vib;
  int model;
  bool operator==(const Snapshot&) const = default;
};

// Reads unmodulated values because those are what a state stores. The enum is compared by index,
// although the text names its variant by id.
Snapshot snapshot(const TestParams& p) {
  return {p.gain.unmodulated_value(), p.tune.unmodulated_value(), p.octave.unmodulated_value(),
          p.vib.unmodulated_value(), p.model.unmodulated_index()};
}

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keep skipped-parameter reports out of the test output.
    plugkit::set_log_observer([](plugkit::LogLevel, std::string_view, std::string_view) {});
    map_ = params_.param_map();
    // Every value differs from its default, so a parameter that is not written or not read shows
    // up in the comparisons.
    params_.gain.set_value(0.3f);
    params_.tune.set_value(442.5f);
    params_.octave.set_value(-1);
    params_.vib.set_value(true);
    params_.model.set_index(1);
  }
  void TearDown() override { plugkit::set_log_observer({}); }

  // Declared before map_, which refers to its members, so the map is destroyed first.
  TestParams params_;
  plugkit::ParamMap map_;
};

TEST_F(StateTest, WritesEveryParameterByKindInIdOrder) {
  params_.gain.set_modulation_offset(0.4f);  // host modulation is never saved
  const std::string text = plugkit::write_state("0.1.0", map_, params_);
  // The ids are sorted, which puts model second although param_map lists it last. Each value sits
  // in an object whose key names its kind, and 0.3f is written as 0.3, not as the float's longer
  // exact decimal expansion.
  EXPECT_EQ(text,
            R"({"version":"0.1.0","params":{"gain":{"f32":0.3},"model":{"string":"compact"},)"
            R"("octave":{"i32":-1},"tuning":{"f32":442.5},"vib_on":{"bool":true}},"fields":{}})");
}

TEST_F(StateTest, RoundTripsIntoAFreshSet) {
  params_.saved_fields = {{"b", "2"}, {"a", "1"}};
  const std::string text = plugkit::write_state("0.1.0", map_, params_);
  // Starts at the defaults, all unlike the fixture's values, so equality below can only come from
  // the read.
  TestParams fresh;
  const plugkit::ParamMap fresh_map = fresh.param_map();
  const auto result = plugkit::read_state(text, fresh_map, fresh);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().applied, 5U);
  EXPECT_TRUE(result.value().skipped.empty());
  EXPECT_EQ(snapshot(fresh), snapshot(params_));
  ASSERT_EQ(fresh.restored_fields.size(), 1U);
  EXPECT_EQ(fresh.restored_fields[0], (plugkit::FieldMap{{"a", "1"}, {"b", "2"}}));
}

// Under a host's decimal-comma locale the state is the C locale's text and reads back exactly.
TEST_F(StateTest, IgnoresTheProcessLocale) {
  // The reference text must be written before the next line switches the locale. With a decimal
  // comma, number printing that follows the locale would give 442,5, and parsing that follows it
  // would stop at the point in 442.5.
  const std::string c_text = plugkit::write_state("0.1.0", map_, params_);
  const ::test_support::DecimalCommaLocale comma_locale;
  ASSERT_NE(comma_locale.name(), nullptr) << "no locale with a decimal comma is installed "
                                             "(scripts/deps.sh generates de_DE.UTF-8)";
  EXPECT_EQ(plugkit::write_state("0.1.0", map_, params_), c_text);
  TestParams fresh;
  const plugkit::ParamMap fresh_map = fresh.param_map();
  const auto result = plugkit::read_state(c_text, fresh_map, fresh);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(snapshot(fresh), snapshot(params_));
}

TEST_F(StateTest, RefusesBrokenStatesWholeAndChangesNothing) {
  const std::string good = plugkit::write_state("0.1.0", map_, params_);
  // 40 MB of well-formed nesting, and an unclosed one of the same size.
  constexpr std::size_t k_levels = 20'000'000;
  // A reader that called itself for each level would overflow the stack long before the end of
  // this text.
  const std::string nested_arrays = std::string(k_levels, '[') + std::string(k_levels, ']');
  struct Case {
    const char* label;
    std::string text;
    const char* error;
  };
  // Levels count from the outer object: in "array in a value", params is the second, gain the
  // third and the array the fourth, one too many. The error that comes first in the text is the
  // one reported, so unclosed nesting gives the depth error, while a missing colon ahead of the
  // deep part gives the syntax error.
  const Case cases[] = {
      {"empty", "", "state is not valid JSON"},
      {"not JSON", "quarvent-preset v1", "state is not valid JSON"},
      {"truncated", good.substr(0, good.size() / 2), "state is not valid JSON"},
      {"truncated by one", good.substr(0, good.size() - 1), "state is not valid JSON"},
      {"array", "[1, 2]", "state is not a JSON object"},
      {"no params", R"({"version":"0.1.0","fields":{}})", "state has no \"params\" object"},
      {"params not an object", R"({"params":[],"fields":{}})", "state has no \"params\" object"},
      {"no fields", R"({"version":"0.1.0","params":{"gain":{"f32":1.5}}})",
       "state has no \"fields\" object"},
      {"nested arrays", nested_arrays, "state nests deeper than 3 levels"},
      {"unclosed nested arrays", nested_arrays.substr(0, k_levels),
       "state nests deeper than 3 levels"},
      {"array in a value", R"({"params":{"gain":{"f32":[1.5]}},"fields":{}})",
       "state nests deeper than 3 levels"},
      {"object in a field", R"({"params":{"gain":{"f32":1.5}},"fields":{"a":{"b":{}}}})",
       "state nests deeper than 3 levels"},
      {"deep member of its own", R"({"params":{"gain":{"f32":1.5}},"fields":{},"x":[[[1]]]})",
       "state nests deeper than 3 levels"},
      {"broken before the depth", R"({"params":{"gain":{"f32" 1.5}},"fields":{"a":{"b":{}}}})",
       "state is not valid JSON"},
  };
  TestParams target;
  // 1.25 is neither the default nor a value in the cases, so both a reset and a partial load would
  // show. One target serves all cases, and none may change it.
  target.gain.set_value(1.25f);
  const plugkit::ParamMap target_map = target.param_map();
  const Snapshot before = snapshot(target);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = plugkit::read_state(c.text, target_map, target);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(snapshot(target), before);
    EXPECT_TRUE(target.restored_fields.empty());
  }
}

TEST_F(StateTest, SkipsOnlyTheParametersItCannotUse) {
  TestParams target;
  const plugkit::ParamMap target_map = target.param_map();
  const std::string text = R"({
    "version": "0.1.0",
    "params": {
      "gain": {"f32": null},
      "tuning": {"f32": 450},
      "octave": {"f32": 1.0},
      "vib_on": {"bool": true, "i32": 1},
      "model": {"string": "harmonium"},
      "unknown_id": {"f32": 1.0}
    },
    "fields": {"x": "1", "y": 2}
  })";
  const auto result = plugkit::read_state(text, target_map, target);
  ASSERT_TRUE(result.ok()) << result.error();
  // Only tuning is applied: 450 has no decimal point but is still a number, so a float parameter
  // takes it.
  EXPECT_EQ(result.value().applied, 1U);
  // Five parameters are skipped: gain is null, octave has the wrong kind, vib_on has two kinds,
  // model names no known variant and unknown_id is not in the map. The sixth entry is the field y,
  // whose value is not a string.
  EXPECT_EQ(result.value().skipped.size(), 6U);
  // Skipped parameters keep the values the target already had, here the defaults.
  EXPECT_EQ(target.gain.unmodulated_value(), 0.5f);
  EXPECT_EQ(target.tune.unmodulated_value(), 450.0f);
  EXPECT_EQ(target.octave.unmodulated_value(), 0);
  EXPECT_FALSE(target.vib.unmodulated_value());
  EXPECT_EQ(target.model.unmodulated_index(), 0);
  ASSERT_EQ(target.restored_fields.size(), 1U);
  EXPECT_EQ(target.restored_fields[0], (plugkit::FieldMap{{"x", "1"}}));
}

// Three levels, as deep as the state goes, are read: the parameters beside a value of the wrong
// shape still load.
TEST_F(StateTest, ReadsTheDeepestNestingTheStateUses) {
  TestParams target;
  const plugkit::ParamMap target_map = target.param_map();
  // The array in tuning stands at level three where an object belongs, and extra also reaches
  // level three. Neither passes the limit, so the state as a whole is accepted.
  const auto result = plugkit::read_state(
      R"({"params":{"gain":{"f32":1.5},"tuning":[440],"octave":{"i32":2}},"fields":{"a":"1"},)"
      R"("extra":[[1]]})",
      target_map, target);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().applied, 2U);
  EXPECT_EQ(result.value().skipped.size(), 1U);
  EXPECT_EQ(target.gain.unmodulated_value(), 1.5f);
  EXPECT_EQ(target.octave.unmodulated_value(), 2);
  ASSERT_EQ(target.restored_fields.size(), 1U);
  EXPECT_EQ(target.restored_fields[0], (plugkit::FieldMap{{"a", "1"}}));
}

// Of two equal keys the last wins, in the place of the first: what a state meant before it was
// read through an index, it means now.
TEST_F(StateTest, RepeatedKeysTakeTheLastValueInTheFirstPlace) {
  struct Case {
    const char* label;
    const char* text;
    float gain;
    int octave;
    std::vector<std::string> skipped;
    plugkit::FieldMap fields;
  };
  // Parameters that a case does not load stay at the defaults, 0.5 and 0. An unusable last value
  // still wins: gain is skipped and stays at 0.5 instead of going back to the earlier 1.5. A
  // repeated params object replaces the first one whole, so the octave of 2 is lost and 0 remains.
  const Case cases[] = {
      {"a parameter twice",
       R"({"params":{"gain":{"f32":1.5},"octave":{"i32":1},"gain":{"f32":0.25}},"fields":{}})",
       0.25f,
       1,
       {},
       {}},
      {"a kind twice",
       R"({"params":{"gain":{"f32":1.5,"f32":0.75}},"fields":{}})",
       0.75f,
       0,
       {},
       {}},
      {"a usable value replaced by an unusable one",
       R"({"params":{"gain":{"f32":1.5},"gain":{"f32":null}},"fields":{}})",
       0.5f,
       0,
       {"parameter \"gain\": \"f32\" is not a number"},
       {}},
      {"skips in the order of first appearance",
       R"({"params":{"zz":{"f32":1},"gain":{"f32":2},"aa":{"f32":1},"zz":{"f32":3}},"fields":{}})",
       2.0f,
       0,
       {"unknown parameter \"zz\"", "unknown parameter \"aa\""},
       {}},
      {"the params object twice",
       R"({"params":{"octave":{"i32":2}},"fields":{},"params":{"gain":{"f32":1}}})",
       1.0f,
       0,
       {},
       {}},
      {"a field twice",
       R"({"params":{},"fields":{"b":"1","a":"2","b":"3"}})",
       0.5f,
       0,
       {},
       {{"a", "2"}, {"b", "3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestParams target;
    const plugkit::ParamMap target_map = target.param_map();
    const auto result = plugkit::read_state(c.text, target_map, target);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(target.gain.unmodulated_value(), c.gain);
    EXPECT_EQ(target.octave.unmodulated_value(), c.octave);
    // Compared word for word and in order: "zz" comes before "aa" because it appeared first, and
    // is reported once although it occurs twice.
    EXPECT_EQ(result.value().skipped, c.skipped);
    ASSERT_EQ(target.restored_fields.size(), 1U);
    EXPECT_EQ(target.restored_fields[0], c.fields);
  }
}

// A state of many distinct keys, wherever they stand, costs in proportion to its text. A hundred
// and twenty-eight times the keys cost 60 to 260 times as much (caches filling and the index's
// depth); a search through the members before each key costs 2,700 to 6,200 times. The bound lies
// between the two with room on either side.
TEST_F(StateTest, ReadCostGrowsInProportionToTheKeys) {
  // The text is the head, then the numbered members joined by commas, then the tail.
  struct Case {
    const char* label;
    const char* head;
    const char* member;  // with %zu for the key's number
    const char* tail;
  };
  const Case cases[] = {
      {"unknown parameters", R"({"params":{)", R"("k%zu":{"f32":1})", R"(},"fields":{}})"},
      {"fields", R"({"params":{},"fields":{)", R"("k%zu":"v")", "}}"},
      {"kinds inside one parameter", R"({"params":{"gain":{)", R"("k%zu":1)", "}},\"fields\":{}}"},
  };
  const auto state_of = [](const Case& c, std::size_t keys) {
    std::string text = c.head;
    char member[64];
    for (std::size_t i = 0; i < keys; ++i) {
      if (i != 0) text += ',';
      // snprintf is an argument here, so it has filled the buffer before append reads it. It
      // returns the full length even when it truncates, so a member must fit in the 64 bytes; the
      // longest, "k31999":{"f32":1}, has 18 characters.
      text.append(member,
                  static_cast<std::size_t>(std::snprintf(member, sizeof member, c.member, i)));
    }
    return text + c.tail;
  };
  // The sizes are 250 and 128 * 250 = 32,000 keys. Growth in proportion would give a ratio near
  // 128 and growth with the square one near 128 * 128 = 16,384.
  constexpr std::size_t k_keys = 250;
  constexpr std::size_t k_growth = 128;
  constexpr double k_bound = 800.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The text arrives already built, so building it is not part of the timed work.
    const auto read_seconds = [&](const std::string& text) {
      return test_support::fastest_cpu_seconds(5, [&] {
        // Unknown keys are skipped and are no error, so the read must still succeed.
        const auto result = plugkit::read_state(text, map_, params_);
        EXPECT_TRUE(result.ok()) << result.error();
      });
    };
    const double small = read_seconds(state_of(c, k_keys));
    const double large = read_seconds(state_of(c, k_growth * k_keys));
    // Comparing a ratio instead of a time lets the speed of the machine cancel out.
    EXPECT_LT(large / small, k_bound) << small << " s for " << k_keys << " keys, " << large
                                      << " s for " << k_growth << " times as many";
  }
}

// Memory that runs out anywhere in a read ends it with std::bad_alloc, which its caller can
// handle, never by ending the process: taking the half-built tree apart asks for no memory.
TEST_F(StateTest, MemoryRunningOutAnywhereInAReadThrowsBadAlloc) {
  std::string list;
  for (int i = 0; i < 64; ++i) list += R"("an element of a newer list",)";
  // The repeated "newer_list" makes the reader replace a large value midway, and the long strings
  // need heap memory of their own. Allocations therefore happen in many places, and a failure
  // meets the tree in many half-built shapes.
  const std::string text =
      R"({"version":"9","params":{"newer_list":[)" + list +
      R"(1],"gain":{"f32":1.5},"newer_list":[)" + list +
      R"(2],"newer":{"a":"a text past the short-string size"},)"
      R"("octave":{"i32":1}},"fields":{"k":"a text past the short-string size"}})";
  std::size_t failed_reads = 0;
  bool read_whole = false;
  // Each round allows one more allocation than the last, which moves the failure through the read
  // until one read completes. The upper limit ends the loop if none ever does.
  for (std::size_t allowed = 0; allowed < 100'000 && !read_whole; ++allowed) {
    TestParams target;
    const plugkit::ParamMap target_map = target.param_map();
    try {
      // Created after the target and its map, so their allocations are not the ones that fail. It
      // is destroyed when the try block is left, before the handler runs.
      const test_support::AllocationFailure failure(allowed);
      read_whole = plugkit::read_state(text, target_map, target).ok();
    } catch (const std::bad_alloc&) {
      // Reaching this line is the point of the test: an exception leaving a noexcept function or a
      // destructor would end the whole process instead.
      ++failed_reads;
    }
  }
  EXPECT_TRUE(read_whole);
  // Shows that the loop really made reads fail; a first round that succeeded would satisfy the
  // check above by itself.
  EXPECT_GT(failed_reads, 100U);
}

TEST_F(StateTest, ClampsAndRejectsNonFiniteNumbers) {
  TestParams target;
  const plugkit::ParamMap target_map = target.param_map();
  const auto result = plugkit::read_state(
      R"({"params":{"gain":{"f32":1e300},"tuning":{"f32":9000},"octave":{"i32":99},)"
      R"("vib_on":{"i32":5000000000}},"fields":{}})",
      target_map, target);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(target.gain.unmodulated_value(), 0.5f);  // beyond float range: not finite, skipped
  // Finite numbers outside the range are moved to its nearest end: 9000 becomes 466, and the
  // octave of 99 becomes 2.
  EXPECT_EQ(target.tune.unmodulated_value(), 466.0f);
  EXPECT_EQ(target.octave.unmodulated_value(), 2);
  // The value has the kind i32 where a bool is needed, and 5000000000 is also beyond the largest
  // 32-bit integer, 2147483647, so the default stays.
  EXPECT_FALSE(target.vib.unmodulated_value());
}

TEST(State, LoadedValuesSkipTheSmootherRamp) {
  // The gain in TestParams has no smoother, so this test brings a set of its own.
  struct SmoothedParams final : plugkit::Params {
    FloatParam gain = FloatParam("Gain", 0.5f, FloatRange::linear(0.0f, 2.0f))
                          .with_smoother(plugkit::SmoothingStyle::linear(50.0f));
    plugkit::ParamMap param_map() override { return {{"gain", gain, ""}}; }
  } target;
  target.gain.prepare(48000.0f);
  const plugkit::ParamMap target_map = target.param_map();
  ASSERT_TRUE(
      plugkit::read_state(R"({"params":{"gain":{"f32":2}},"fields":{}})", target_map, target).ok());
  // A 50 ms ramp at 48000 Hz has 2400 steps, so a load that ramped from 0.5 would give about 0.5 +
  // 1.5 / 2400 = 0.5006 here. Getting 2.0 on the first call shows that loading jumps to the value.
  EXPECT_EQ(target.gain.smoothed_next(), 2.0f);
}

}  // namespace
