/*
 * Checks how slider moves, stepped choices and resets turn into parameter messages, and how such
 * messages turn into calls on a GUI context. The functions that fill a MessageList are checked
 * through expect_steps, which unpacks the list and compares kinds, values and the parameter
 * referred to. The functions that act on a context run against a RecordingGuiContext, whose call
 * log is compared instead. Begin, Set and End stand for one call each, while SetOnce stands for
 * all three in that order. Tables that use a parameter build a new one for every case, so no value
 * carries over.
 */
#include "faceplate/param_gestures.hpp"

#include "faceplate/param_message.hpp"
#include "presets/recording_gui_context.hpp"

#include <gtest/gtest.h>
#include <sigwork/presets/preset_writes.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace faceplate {
namespace {

using Call = sigwork::testing::RecordingGuiContext::Call;
using Kind = ParamMessage::Kind;

// Both tables that use this expect an empty list: a value that is not a number must leave the
// parameter alone, not be clamped or rounded to some index.
constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();

struct Step {
  Kind kind;
  float value;
};

// The kinds and values of a message list (values of Begin and End are not compared).
std::vector<Step> steps(const MessageList& list) {
  std::vector<Step> out;
  for (const std::any& m : list) {
    // The cast to a reference reads the message in place; it throws std::bad_any_cast if the list
    // holds any other type, which fails the test.
    const ParamMessage& p = std::any_cast<const ParamMessage&>(m);
    out.push_back({p.kind, p.value});
  }
  return out;
}

// Checks a whole message list against the expected steps, and that each message refers to this
// very parameter object under the given kind. The parameter must still be alive here, since its
// address is compared.
void expect_steps(const MessageList& list, const std::vector<Step>& expected,
                  const plugkit::Param& param, plugkit::ParamKind kind) {
  const std::vector<Step> got = steps(list);
  // A fatal assertion leaves only this helper, not the calling test, so a table goes on with its
  // next case. It also keeps the indexing below within both vectors.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, expected[i].kind);
    if (expected[i].kind == Kind::Set) {
      // The tolerance absorbs float rounding from snapping and normalising, as with 5/12, which
      // has no exact float value.
      EXPECT_NEAR(got[i].value, expected[i].value, 1e-6f);
    }
    const ParamMessage& m = std::any_cast<const ParamMessage&>(list[i]);
    EXPECT_EQ(m.param.get(), &param);
    EXPECT_EQ(m.param.kind(), kind);
  }
}

// Gives variants named "0" to count - 1. With 13 of them the last index is 12, so index i sits at
// i / 12 in normalised terms.
std::vector<plugkit::EnumVariant> variants(int count) {
  std::vector<plugkit::EnumVariant> v;
  for (int i = 0; i < count; ++i) v.push_back({std::to_string(i), std::to_string(i)});
  return v;
}

TEST(ApplyParamMessage, CallsTheContextInGestureOrderWithTheValueUnchanged) {
  struct Expected {
    Call call;
    float value;
  };
  struct Case {
    const char* name;
    ParamMessage::Kind kind;
    float value;
    std::vector<Expected> calls;
  };
  const Case cases[] = {
      {"begin", Kind::Begin, 0.0f, {{Call::begin, 0.0f}}},
      {"set", Kind::Set, 0.25f, {{Call::set, 0.25f}}},
      {"set out of range", Kind::Set, 1.5f, {{Call::set, 1.5f}}},
      {"end", Kind::End, 0.0f, {{Call::end, 0.0f}}},
      {"set once",
       Kind::SetOnce,
       0.75f,
       {{Call::begin, 0.0f}, {Call::set, 0.75f}, {Call::end, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::FloatParam param("Level", 0.5f, plugkit::FloatRange::linear(0.0f, 1.0f));
    sigwork::testing::RecordingGuiContext context;
    apply_param_message(context, {c.kind, c.value, param});
    ASSERT_EQ(context.calls.size(), c.calls.size());
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(context.calls[i].call, c.calls[i].call);
      EXPECT_EQ(context.calls[i].param, &param);
      if (c.calls[i].call == Call::set) {
        // Compared exactly, because the value must pass through without arithmetic: 1.5 arrives as
        // 1.5 and is not clamped to 1.
        EXPECT_EQ(context.calls[i].value, c.calls[i].value);
      }
    }
  }
}

TEST(ApplyParamWrites, GivesEveryWriteItsOwnWholeGestureAndAnEmptyListNoCall) {
  plugkit::FloatParam param("Level", 0.5f, plugkit::FloatRange::linear(0.0f, 1.0f));
  sigwork::testing::RecordingGuiContext context;
  sigwork::apply_param_writes(context, {});
  EXPECT_TRUE(context.calls.empty());

  // Both writes go to one parameter on purpose: they must not be merged into one gesture or
  // reduced to the last value, so six calls are expected.
  sigwork::apply_param_writes(context, {{param, 0.2f}, {param, 0.9f}});
  const Call order[] = {Call::begin, Call::set, Call::end, Call::begin, Call::set, Call::end};
  ASSERT_EQ(context.calls.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(context.calls[i].call, order[i]);
    EXPECT_EQ(context.calls[i].param, &param);
  }
  EXPECT_EQ(context.calls[1].value, 0.2f);
  EXPECT_EQ(context.calls[4].value, 0.9f);
  // The writes reach the parameter as well as the log, and the later one wins.
  EXPECT_FLOAT_EQ(param.normalized_value(), 0.9f);
}

// The parameter stands at 3 of 8, and the incoming value is snapped before it is compared. With
// step 1, 3.45 snaps back to 3 and sends nothing, while 3.55 snaps to 4 and sends 4/8 = 0.5.
// Values outside 0..1 end at the nearest limit. Step 0 means no snapping: 0.3 (plain 2.4) is sent
// as it is.
TEST(SetParamIfChanged, PublishesOneSetOfTheSnappedValueOnlyWhenTheStepChanges) {
  struct Case {
    const char* name;
    float step;
    float normalized;
    std::vector<Step> expected;
  };
  // A footage slider: plain 0..8, standing at 3.
  const Case cases[] = {
      {"within the half step above", 1.0f, 3.45f / 8, {}},
      {"within the half step below", 1.0f, 2.55f / 8, {}},
      {"crossing up", 1.0f, 3.55f / 8, {{Kind::Set, 4.0f / 8}}},
      {"crossing down", 1.0f, 2.45f / 8, {{Kind::Set, 2.0f / 8}}},
      {"beyond the range", 1.0f, 1.7f, {{Kind::Set, 1.0f}}},
      {"below the range", 1.0f, -3.0f, {{Kind::Set, 0.0f}}},
      {"not a number", 1.0f, k_nan, {}},
      {"continuous, unchanged", 0.0f, 3.0f / 8, {}},
      {"continuous, moved", 0.0f, 0.3f, {{Kind::Set, 0.3f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::FloatParam param =
        plugkit::FloatParam("Slider", 3.0f, plugkit::FloatRange::linear(0.0f, 8.0f))
            .with_step_size(c.step);
    MessageList list;
    set_param_if_changed(list, param, c.normalized);
    expect_steps(list, c.expected, param, plugkit::ParamKind::float_param);
  }
}

TEST(SetParamIfChanged, PublishesTheSnappedValueOfASkewedRangeNormalisedAgain) {
  plugkit::FloatParam param =
      plugkit::FloatParam("Cutoff", 1000.0f, plugkit::FloatRange::skewed(20.0f, 20000.0f, 0.25f))
          .with_step_size(10.0f);
  MessageList list;
  set_param_if_changed(list, param, 0.5f);
  ASSERT_EQ(list.size(), 1u);
  const ParamMessage& m = std::any_cast<const ParamMessage&>(list[0]);
  const float plain = param.range().unnormalize(m.value);
  // std::remainder measures the signed distance to the nearest multiple of 10, so a value just
  // below a step gives a small negative number. std::fmod would give almost 10 there.
  EXPECT_NEAR(std::remainder(plain, 10.0f), 0.0f, 0.05f)
      << plain;  // a whole step, not the raw value
  // snap_normalized takes a normalised value but returns a plain one, hence the comparison with
  // the value converted back.
  EXPECT_NEAR(plain, snap_normalized(param, 0.5f), 0.05f);
}

// The range has four steps, so 0.6 lies at 2.4 and rounds to the third index, the current 0, while
// 0.7 lies at 2.8 and rounds to the fourth, +1, sent as 3/4.
TEST(SetIntParamIfChanged, ComparesWholeIndices) {
  struct Case {
    float normalized;
    std::vector<Step> expected;
  };
  // An octave switch -2..2 standing at 0 (normalised 0.5).
  const Case cases[] = {
      {0.5f, {}},
      {0.6f, {}},                    // 0.4 of a step
      {0.7f, {{Kind::Set, 0.75f}}},  // rounds to +1
      {0.0f, {{Kind::Set, 0.0f}}},
      {1.3f, {{Kind::Set, 1.0f}}},
      {k_nan, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normalized);
    plugkit::IntParam param("Octave", 0, plugkit::IntRange::linear(-2, 2));
    MessageList list;
    set_int_param_if_changed(list, param, c.normalized);
    expect_steps(list, c.expected, param, plugkit::ParamKind::int_param);
  }
}

// The cases sit on both sides of each limit: 12 is the last index kept, while 13 and -1 both fall
// back to 0.
TEST(SyncDivisionVariant, CountsEveryIndexOutsideTheDivisionsAsTheFreeRate) {
  const struct {
    int index;
    int variant;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {7, 7}, {12, 12}, {13, 0}, {255, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(sync_division_variant(c.index), c.variant);
  }
}

// Both the stored and the incoming index are compared after mapping to a division. With 14
// variants, 1.0 means index 13, which counts as 0, so moving there from 0 sends nothing.
TEST(SetSteppedIfChanged, TreatsAStoredIndexBeyondTheDivisionsAsFree) {
  struct Case {
    const char* name;
    int variant_count;
    int stored;
    float normalized;
    std::vector<Step> expected;
  };
  const Case cases[] = {
      {"free to free", 13, 0, 0.0f, {}},
      {"free to 1/4", 13, 0, 5.0f / 12, {{Kind::Set, 5.0f / 12}}},
      {"1/4 to free", 13, 5, 0.0f, {{Kind::Set, 0.0f}}},
      {"same division", 13, 5, 5.2f / 12, {}},
      // An index past the divisions (a wider parameter) already counts as free.
      {"stored 13 to free", 14, 13, 0.0f, {}},
      {"free to stored 13", 14, 0, 1.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::EnumParam param("Sync", c.stored, variants(c.variant_count));
    // Confirms the starting point: the constructor's index is also the current one until something
    // sets another.
    ASSERT_EQ(param.unmodulated_index(), c.stored);
    MessageList list;
    set_stepped_if_changed(list, param, c.normalized);
    expect_steps(list, c.expected, param, plugkit::ParamKind::enum_param);
  }
}

// Begin and End are sent even when there is nothing to set. The default 2 of 8 gives the expected
// 0.25.
TEST(ResetToDefault, AlwaysFramesTheGestureAndSetsOnlyWhenAwayFromTheDefault) {
  struct Case {
    const char* name;
    float current;
    std::vector<Step> expected;
  };
  const Case cases[] = {
      {"at the default", 2.0f, {{Kind::Begin, 0}, {Kind::End, 0}}},
      {"away from it", 5.0f, {{Kind::Begin, 0}, {Kind::Set, 0.25f}, {Kind::End, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::FloatParam param("Slider", 2.0f, plugkit::FloatRange::linear(0.0f, 8.0f));
    // Moves the current value away from the constructor's default, which stays at 2.
    param.set_value(c.current);
    MessageList list;
    reset_to_default(list, param);
    expect_steps(list, c.expected, param, plugkit::ParamKind::float_param);
  }
}

TEST(ResetSteppedToDefault, FramesTheGestureOnTheEnumeratedParameter) {
  struct Case {
    const char* name;
    int default_index;
    int current;
    std::vector<Step> expected;
  };
  const Case cases[] = {
      {"at the default", 0, 0, {{Kind::Begin, 0}, {Kind::End, 0}}},
      {"away from it", 0, 8, {{Kind::Begin, 0}, {Kind::Set, 0.0f}, {Kind::End, 0}}},
      {"to a division", 5, 0, {{Kind::Begin, 0}, {Kind::Set, 5.0f / 12}, {Kind::End, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugkit::EnumParam param("Sync", c.default_index, variants(13));
    // The default stays at the constructor's index, so the last case goes from 0 back to 5 and
    // expects 5/12.
    param.set_index(c.current);
    MessageList list;
    reset_stepped_to_default(list, param);
    expect_steps(list, c.expected, param, plugkit::ParamKind::enum_param);
  }
}

}  // namespace
}  // namespace faceplate
