// Host conformance, state: garbage is refused without a crash and without changing anything;
// save → load → save is byte-identical, also when the host's stream moves odd small chunks;
// a state saved while notes sound restores the parameters only.

#include "conformance_fixture.hpp"
#include "random_host_input.hpp"
#include "support/allocation_counter.hpp"
#include "support/cpu_time.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace integration {
namespace {

constexpr double k_state_rate = 48000.0;

// Every settable parameter moved to a random value within its range.
void move_parameters(PluginDriver& driver, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<HostEvent> events;
  for (const ParamInfo& info : driver.params()) {
    if (info.hidden) continue;
    double v = std::uniform_real_distribution<double>(info.min_value, info.max_value)(rng);
    if (info.steps > 0) {
      const double step = (info.max_value - info.min_value) / info.steps;
      v = info.min_value + std::round((v - info.min_value) / step) * step;
    }
    events.push_back(param_value(0, info.id, v));
  }
  driver.flush(events);
}

std::string random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(rng() & 0xFF);
  return bytes;
}

// The values of two instances agree as the host shows them: the state keeps plain values in
// single precision, which near the start of a steep skewed range stand for a wider span of
// normalised values than a host value resolves.
::testing::AssertionResult same_values(const PluginDriver& a, const PluginDriver& b) {
  for (const ParamInfo& info : a.params()) {
    const double x = a.value(info.id);
    const double y = b.value(info.id);
    if (!(std::abs(x - y) <= 1e-6 * (info.max_value - info.min_value)) &&
        a.text(info.id, x) != b.text(info.id, y)) {
      return ::testing::AssertionFailure() << info.name << ": " << x << " against " << y;
    }
  }
  return ::testing::AssertionSuccess();
}

using ConformanceState = ConformanceTest;

TEST_P(ConformanceState, EmptyAndRandomStatesAreRefusedAndChangeNothing) {
  const auto driver = make();
  move_parameters(*driver, 1);
  const std::vector<double> before = driver->values();
  const std::optional<std::string> saved = driver->save();
  ASSERT_TRUE(saved.has_value());
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"1 MB of random bytes, first", random_bytes(1 << 20, 1)},
      {"1 MB of random bytes, second", random_bytes(1 << 20, 2)},
      {"1 MB of random bytes, third", random_bytes(1 << 20, 3)},
      {"a valid state cut short", saved->substr(0, saved->size() - 2)},
      {"a valid state with garbage behind it", *saved + random_bytes(64, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(driver->load(c.bytes, 1 << 20));
    EXPECT_EQ(driver->values(), before);
    EXPECT_EQ(driver->save(), saved);
  }
}

TEST_P(ConformanceState, SaveLoadSaveIsByteIdenticalWhateverTheChunkSize) {
  const auto source = make();
  move_parameters(*source, 2);
  const std::optional<std::string> saved = source->save();
  ASSERT_TRUE(saved.has_value());
  const std::size_t chunks[] = {1, 2, 3, 7, 13, 509, 1 << 20};
  for (const std::size_t chunk : chunks) {
    SCOPED_TRACE(chunk);
    const auto target = make();
    ASSERT_TRUE(target->load(*saved, chunk));
    EXPECT_EQ(target->save(), saved);
    // A host stream that takes only a few bytes per write gets the same bytes.
    EXPECT_EQ(target->save(chunk), saved);
    EXPECT_TRUE(same_values(*target, *source));
    // Loading its own state again changes nothing either.
    ASSERT_TRUE(target->load(*target->save(), chunk));
    EXPECT_EQ(target->save(), saved);
  }
}

TEST_P(ConformanceState, StateSavedWhileNotesSoundRestoresTheParametersOnly) {
  const auto playing = make_running(k_state_rate, 256);
  move_parameters(*playing, 3);
  switch_effects_off(*playing);
  const Rendering sounding = render(*playing, 12000, chord_at(0), 256);
  const std::optional<std::string> while_sounding = playing->save();
  ASSERT_TRUE(while_sounding.has_value());
  // Releasing the notes does not change the state.
  std::vector<TimedEvent> release;
  for (const std::int16_t key : {48, 60, 64, 67}) release.push_back({0, note_off(0, key)});
  render(*playing, 256, release, 256);
  EXPECT_EQ(playing->save(), while_sounding);

  const auto restored = make_running(k_state_rate, 256);
  ASSERT_TRUE(restored->load(*while_sounding, 1 << 20));
  EXPECT_TRUE(same_values(*restored, *playing));
  const Rendering after = render(*restored, 48000, {}, 256);
  EXPECT_TRUE(silent_tail(sounding.energy(8000, 12000), 4000, after.energy(0, 48000), 48000));
}

// A saved state with `members` put first into its "params" object, as a newer version's state
// may hold them.
std::string with_members_first(const std::string& saved, const std::string& members) {
  const std::string params_key = "\"params\":{";
  std::string text = saved;
  const std::size_t params_at = text.find(params_key);
  if (params_at == std::string::npos) return {};
  return text.insert(params_at + params_key.size(), members);
}

// `count` parameters of a newer version, unknown here, each followed by a comma.
std::string unknown_params(std::size_t count) {
  std::string members;
  for (std::size_t i = 0; i < count; ++i) {
    members += "\"newer_" + std::to_string(i) + "\":{\"f32\":1},";
  }
  return members;
}

// The processor time of the fastest of a few loads of `state`, each of which must succeed.
double load_seconds(PluginDriver& driver, const std::string& state) {
  return test_support::fastest_cpu_seconds(5, [&] { EXPECT_TRUE(driver.load(state, 1 << 20)); });
}

// A state that names many parameters of a newer version loads in time in proportion to its
// size: a hundred and twenty-eight times the unknown keys cost about 110 times as much (the
// parameters it knows cost the same each time), where a search through the keys before each one
// cost about 1,200 times. The bound lies between the two with room on either side.
TEST_P(ConformanceState, StateWithManyUnknownKeysLoadsInTimeInProportionToItsSize) {
  const auto driver = make();
  move_parameters(*driver, 4);
  const std::optional<std::string> saved = driver->save();
  ASSERT_TRUE(saved.has_value());
  constexpr std::size_t k_keys = 250;
  constexpr std::size_t k_growth = 128;
  const double small = load_seconds(*driver, with_members_first(*saved, unknown_params(k_keys)));
  const double large =
      load_seconds(*driver, with_members_first(*saved, unknown_params(k_growth * k_keys)));
  EXPECT_LT(large / small, 350.0) << small << " s for " << k_keys << " keys, " << large << " s for "
                                  << k_growth << " times as many";
  // The parameters it knows are loaded as saved.
  EXPECT_EQ(driver->save(), saved);
}

// A large value early in a state costs no more than the same value late: the members after it
// do not make the reader copy it again and again. Copies of its texts are allocations, which
// count the same on any machine: the same number either way round, where a copy at each growth
// of the members' list made the list-first load allocate four and a half times as often.
TEST_P(ConformanceState, StateLoadCostsTheSameWhereverItsLargeValueStands) {
  const auto driver = make();
  move_parameters(*driver, 5);
  const std::optional<std::string> saved = driver->save();
  ASSERT_TRUE(saved.has_value());
  std::string list = "\"newer_list\":[";
  for (std::size_t i = 0; i < 16384; ++i) list += "\"an element of a newer list\",";
  list.back() = ']';
  const std::string keys = unknown_params(4096);
  const auto allocations_loading = [&](const std::string& state) {
    const test_support::AllocationCounter allocations;
    EXPECT_TRUE(driver->load(state, 1 << 20));
    return allocations.count();
  };
  const std::size_t list_first = allocations_loading(with_members_first(*saved, list + "," + keys));
  const std::size_t list_last = allocations_loading(with_members_first(*saved, keys + list + ","));
  EXPECT_LT(2 * list_first, 3 * list_last)
      << list_first << " allocations with the list first, " << list_last << " with it last";
  EXPECT_EQ(driver->save(), saved);
}

INSTANTIATE_TEST_SUITE_P(Formats, ConformanceState, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

}  // namespace
}  // namespace integration
