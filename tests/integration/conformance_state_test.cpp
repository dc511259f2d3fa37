// Host conformance, state: garbage is refused without a crash and without changing anything;
// save → load → save is byte-identical, also when the host's stream moves odd small chunks;
// a state saved while notes sound restores the parameters only.

#include "conformance_fixture.hpp"
#include "random_host_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// A state that names many parameters of a newer version (unknown here) loads in time in
// proportion to its size: four times the keys, about four times as long, not sixteen.
TEST_P(ConformanceState, StateWithManyUnknownKeysLoadsInTimeInProportionToItsSize) {
  const auto driver = make();
  move_parameters(*driver, 4);
  const std::optional<std::string> saved = driver->save();
  ASSERT_TRUE(saved.has_value());
  const std::string params_key = "\"params\":{";
  const std::size_t params_at = saved->find(params_key);
  ASSERT_NE(params_at, std::string::npos);
  const auto with_unknown_keys = [&](std::size_t keys) {
    std::string unknown;
    for (std::size_t i = 0; i < keys; ++i) {
      unknown += "\"newer_" + std::to_string(i) + "\":{\"f32\":1},";
    }
    std::string text = *saved;
    return text.insert(params_at + params_key.size(), unknown);
  };
  // The fastest of a few loads, so that a busy machine does not decide the ratio.
  const auto load_seconds = [&](const std::string& state) {
    double fastest = INFINITY;
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(driver->load(state, 1 << 20));
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      fastest = std::min(fastest, took.count());
    }
    return fastest;
  };
  constexpr std::size_t k_keys = 20'000;
  const double small = load_seconds(with_unknown_keys(k_keys));
  const double large = load_seconds(with_unknown_keys(4 * k_keys));
  EXPECT_LT(large / small, 8.0) << small << " s for " << k_keys << " keys, " << large
                                << " s for four times as many";
  // The parameters it knows are loaded as saved.
  EXPECT_EQ(driver->save(), saved);
}

INSTANTIATE_TEST_SUITE_P(Formats, ConformanceState, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

}  // namespace
}  // namespace integration
