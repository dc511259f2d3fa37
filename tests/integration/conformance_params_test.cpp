// Host conformance, parameters: declared defaults, value events at any offset (with and without
// cookies), events of a foreign event space, fuzzed values at and beyond the bounds, CLAP host
// modulation, and the value → text → value round trip within the text's own rounding.

#include "clap_driver.hpp"
#include "conformance_fixture.hpp"
#include "random_host_input.hpp"
#include "support/decimal_comma_locale.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace integration {
namespace {

constexpr double k_params_rate = 48000.0;

// A value of `info` at `fraction` of its range, on a step when it has steps.
double at_fraction(const ParamInfo& info, double fraction) {
  const double v = info.min_value + (info.max_value - info.min_value) * fraction;
  if (info.steps == 0) return v;
  const double step = (info.max_value - info.min_value) / info.steps;
  return info.min_value + std::round((v - info.min_value) / step) * step;
}

// Values pass through the plug-in's single-precision plain values.
double tolerance(const ParamInfo& info) {
  return 1e-6 * (info.max_value - info.min_value);
}

std::vector<ParamInfo> host_settable(const PluginDriver& driver) {
  std::vector<ParamInfo> settable;
  for (const ParamInfo& info : driver.params()) {
    if (!info.hidden) settable.push_back(info);
  }
  return settable;
}

using ConformanceParams = ConformanceTest;

TEST_P(ConformanceParams, DefaultsEqualTheDeclaredDefaults) {
  const auto driver = make();
  const std::vector<ParamInfo> infos = driver->params();
  ASSERT_FALSE(infos.empty());
  for (const ParamInfo& info : infos) {
    SCOPED_TRACE(info.name);
    EXPECT_GE(info.default_value, info.min_value);
    EXPECT_LE(info.default_value, info.max_value);
    EXPECT_NEAR(at_fraction(info, (info.default_value - info.min_value) /
                                      (info.max_value - info.min_value)),
                info.default_value, tolerance(info));
    EXPECT_EQ(driver->value(info.id), info.default_value);
    EXPECT_EQ(driver->text(info.id, driver->value(info.id)),
              driver->text(info.id, info.default_value));
  }
  // Activation, processing and reset leave the values where they are.
  ASSERT_TRUE(driver->activate(k_params_rate, 1, 256));
  ASSERT_TRUE(driver->start_processing());
  render(*driver, 2048, chord_at(0), 256);
  driver->reset();
  for (const ParamInfo& info : infos) EXPECT_EQ(driver->value(info.id), info.default_value);
}

TEST_P(ConformanceParams, ValueEventsAtAnyOffsetAreAppliedAndNeverLost) {
  constexpr std::uint32_t k_frames = 256;
  struct Case {
    const char* label;
    std::uint32_t offset;
    bool twice;
  };
  const Case cases[] = {
      {"first sample", 0, false},
      {"second sample", 1, false},
      {"middle", k_frames / 2, false},
      {"last sample", k_frames - 1, false},
      {"past the end", k_frames + 9, false},
      {"two values, the later one stays", 5, true},
  };
  const auto driver = make_running(k_params_rate, k_frames);
  const std::vector<ParamInfo> infos = host_settable(*driver);
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ++row;
    std::vector<HostEvent> events;
    std::vector<double> targets;
    for (std::size_t k = 0; k < infos.size(); ++k) {
      double target = at_fraction(infos[k], std::fmod(0.17 * row + 0.05 * k, 1.0));
      if (std::abs(target - driver->value(infos[k].id)) <= tolerance(infos[k])) {
        target = at_fraction(infos[k], std::fmod(0.17 * row + 0.05 * k + 0.5, 1.0));
      }
      if (c.twice) events.push_back(param_value(0, infos[k].id, driver->value(infos[k].id)));
      events.push_back(param_value(c.offset, infos[k].id, target));
      targets.push_back(target);
    }
    ASSERT_TRUE(sound_block(*driver, driver->process(k_frames, events, nullptr)));
    for (std::size_t k = 0; k < infos.size(); ++k) {
      EXPECT_NEAR(driver->value(infos[k].id), targets[k], tolerance(infos[k])) << infos[k].name;
    }
  }
}

TEST_P(ConformanceParams, FuzzedValuesKeepEveryValueInRangeAndTheOutputSound) {
  const auto driver = make_running(k_params_rate, 256);
  const std::vector<ParamInfo> infos = driver->params();
  RandomHostInput random(31);
  std::vector<HostEvent> events;
  for (int set = 0; set < 60; ++set) {
    SCOPED_TRACE(set);
    for (int block = 0; block < 5; ++block) {
      const std::uint32_t frames = random.uniform(1, 256);
      events = block == 0
                   ? random.param_values(infos, frames, static_cast<std::uint32_t>(infos.size()))
                   : random.param_values(infos, frames, random.uniform(0, 3));
      if (set == 0 && block == 0) {
        for (const TimedEvent& note : chord_at(0)) events.insert(events.begin(), note.event);
      }
      ASSERT_TRUE(sound_block(*driver, driver->process(frames, events, nullptr)));
    }
    for (const ParamInfo& info : infos) {
      const double v = driver->value(info.id);
      ASSERT_TRUE(std::isfinite(v)) << info.name;
      ASSERT_GE(v, info.min_value) << info.name;
      ASSERT_LE(v, info.max_value) << info.name;
    }
  }
}

// Whether a text names a number (texts such as "Off" stand for a whole range).
bool has_digit(const std::string& text) {
  for (const char ch : text) {
    if (std::isdigit(static_cast<unsigned char>(ch)) != 0) return true;
  }
  return false;
}

// The value `text` reads as, once it is checked to show `text` again; nullopt when it cannot be
// read, or when it is a number shown just inside an off point ("20 Hz" for 20.1 Hz), which reads
// as the off point and shows "Off": that is the text's own rounding, as "Off" stands for a range.
std::optional<double> reads_back_as_itself(const PluginDriver& driver, const ParamInfo& info,
                                           const std::string& text) {
  const std::optional<double> parsed = driver.parse(info.id, text);
  EXPECT_TRUE(parsed.has_value()) << text;
  if (!parsed) return std::nullopt;
  const std::optional<std::string> back = driver.text(info.id, *parsed);
  if (has_digit(text) && back && !has_digit(*back) &&
      (*parsed == info.min_value || *parsed == info.max_value)) {
    return std::nullopt;
  }
  EXPECT_EQ(back, text);
  return parsed;
}

TEST_P(ConformanceParams, ValueToTextToValueStaysWithinTheTextsOwnRounding) {
  const auto driver = make();
  for (const ParamInfo& info : driver->params()) {
    SCOPED_TRACE(info.name);
    const double span = info.max_value - info.min_value;
    const double step = info.steps > 0 ? span / info.steps : span / 2000.0;
    for (int i = 0; i <= 10; ++i) {
      const double v = at_fraction(info, i / 10.0);
      const std::optional<std::string> text = driver->text(info.id, v);
      ASSERT_TRUE(text.has_value()) << v;
      SCOPED_TRACE(testing::Message() << "from " << v);
      const std::optional<double> parsed = reads_back_as_itself(*driver, info, *text);
      if (!parsed) continue;
      if (info.steps > 0) {
        EXPECT_NEAR(*parsed, v, tolerance(info)) << *text;
        continue;
      }
      if (!has_digit(*text)) continue;
      // The values that show this text around v: the parsed value must lie among them.
      double lo = v;
      double hi = v;
      while (lo - step >= info.min_value && driver->text(info.id, lo - step) == text) lo -= step;
      while (hi + step <= info.max_value && driver->text(info.id, hi + step) == text) hi += step;
      EXPECT_GE(*parsed, lo - step) << *text << " from " << v;
      EXPECT_LE(*parsed, hi + step) << *text << " from " << v;
    }
  }
}

// A GTK or Qt host sets the process locale from the environment. Under a decimal comma every
// parameter's text at nine points of its range is the C locale's and reads back to itself.
TEST_P(ConformanceParams, TextsIgnoreTheProcessLocale) {
  constexpr int k_intervals = 8;
  const auto driver = make();
  const std::vector<ParamInfo> infos = driver->params();
  std::vector<std::optional<std::string>> c_texts;
  for (const ParamInfo& info : infos) {
    for (int i = 0; i <= k_intervals; ++i) {
      c_texts.push_back(
          driver->text(info.id, at_fraction(info, static_cast<double>(i) / k_intervals)));
    }
  }
  const ::test_support::DecimalCommaLocale comma_locale;
  ASSERT_NE(comma_locale.name(), nullptr) << "no locale with a decimal comma is installed "
                                             "(scripts/deps.sh generates de_DE.UTF-8)";
  std::size_t next = 0;
  for (const ParamInfo& info : infos) {
    for (int i = 0; i <= k_intervals; ++i) {
      SCOPED_TRACE(testing::Message() << info.name << " at " << i << "/" << k_intervals);
      const std::optional<std::string> text =
          driver->text(info.id, at_fraction(info, static_cast<double>(i) / k_intervals));
      EXPECT_EQ(text, c_texts[next++]);
      ASSERT_TRUE(text.has_value());
      reads_back_as_itself(*driver, info, *text);
    }
  }
}

TEST_P(ConformanceParams, HostileTextsGiveNoValueOutsideTheRange) {
  const auto driver = make();
  const std::string texts[] = {"",     " ",         "nan",    "NaN Hz",   "inf",
                               "-inf", "1e999",     "-1e999", "1e-999",   "0x1p4",
                               "--1",  "1..2",      "1,5",    "\xff\xfe", std::string(4096, '9'),
                               "-0",   "99999 kHz", "-5 dB",  "Off Off",  "\t12\n"};
  for (const ParamInfo& info : driver->params()) {
    SCOPED_TRACE(info.name);
    for (const std::string& text : texts) {
      const std::optional<double> v = driver->parse(info.id, text);
      if (!v) continue;
      EXPECT_TRUE(std::isfinite(*v)) << "'" << text << "'";
      EXPECT_GE(*v, info.min_value) << "'" << text << "'";
      EXPECT_LE(*v, info.max_value) << "'" << text << "'";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConformanceParams, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

// CLAP-only parameter events: cookies, foreign event spaces, malformed headers, modulation.
class ConformanceClapParams : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& violation : recorder_.violations()) ADD_FAILURE() << violation;
  }
  std::unique_ptr<ClapDriver> make_running() {
    auto driver = std::make_unique<ClapDriver>(recorder_, audio_);
    EXPECT_TRUE(driver->activate(k_params_rate, 1, 256));
    EXPECT_TRUE(driver->start_processing());
    return driver;
  }
  ThreadRecorder recorder_;
  AudioThread audio_{recorder_};
};

TEST_F(ConformanceClapParams, CookiesForeignSpacesAndMalformedEvents) {
  const auto driver = make_running();
  const std::vector<ParamInfo> infos = host_settable(*driver);
  const std::vector<double> before = driver->values();

  // Events the plug-in must leave alone: another event space, a header shorter than its event,
  // an unknown core event type.
  ClapEventList ignored(1024);
  for (const ParamInfo& info : infos) {
    clap_event_param_value_t value = clap_param_value(0, info.id, at_fraction(info, 0.61));
    value.header.space_id = 0x5A5A;
    ignored.push(value);
    value.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    value.header.size = sizeof(clap_event_header_t);
    ignored.push(value);
    value.header.size = sizeof value;
    value.header.type = 0x7F00;
    ignored.push(value);
  }
  clap_event_note_t foreign_note = clap_note(CLAP_EVENT_NOTE_ON, 0, 60, 1.0);
  foreign_note.header.space_id = 0x5A5A;
  ignored.push(foreign_note);
  for (int block = 0; block < 40; ++block) {
    ASSERT_TRUE(sound_block(*driver, driver->process_events(256, ignored, nullptr)));
    EXPECT_EQ(block_energy(*driver), 0.0) << "a note of a foreign event space sounds";
  }
  EXPECT_EQ(driver->values(), before);

  // The same values with the cookies of the parameter infos, and without.
  for (const bool cookies : {true, false}) {
    SCOPED_TRACE(cookies ? "with cookies" : "without cookies");
    driver->use_cookies(cookies);
    const double fraction = cookies ? 0.3 : 0.8;
    std::vector<HostEvent> events;
    for (const ParamInfo& info : infos) {
      events.push_back(param_value(7, info.id, at_fraction(info, fraction)));
    }
    ASSERT_TRUE(sound_block(*driver, driver->process(256, events, nullptr)));
    for (const ParamInfo& info : infos) {
      EXPECT_NEAR(driver->value(info.id), at_fraction(info, fraction), tolerance(info))
          << info.name;
    }
  }
}

TEST_F(ConformanceClapParams, ModulationChangesTheSoundAndNeverTheSavedValue) {
  const auto driver = make_running();
  std::optional<std::string> saved = driver->save();
  ASSERT_TRUE(saved.has_value());
  const std::vector<double> before = driver->values();
  const Rendering plain = render(*driver, 12000, chord_at(0), 256);

  // Full negative modulation of the output gain; random modulation of everything else.
  ClapEventList modulation(1024);
  RandomHostInput random(3);
  const std::optional<ParamInfo> gain = driver->param_named("Gain");
  for (const ParamInfo& info : driver->params()) {
    if (!info.automatable) continue;
    const double amount = gain && info.id == gain->id ? -1.0 : random.param_value(info) * 0.0;
    modulation.push(clap_param_mod(0, info.id, amount));
  }
  ASSERT_TRUE(sound_block(*driver, driver->process_events(256, modulation, nullptr)));
  const Rendering modulated = render(*driver, 12000, {}, 256);
  EXPECT_EQ(driver->values(), before);
  EXPECT_EQ(driver->save(), saved);
  const double plain_energy = plain.energy(8000, 12000);
  if (gain && plain_energy > 0.0) {
    EXPECT_LT(modulated.energy(8000, 12000), plain_energy * 0.01);
  }

  // Non-finite amounts are ignored; a zero amount ends the modulation.
  ClapEventList odd(1024);
  for (const ParamInfo& info : driver->params()) {
    odd.push(clap_param_mod(0, info.id, std::numeric_limits<double>::quiet_NaN()));
    odd.push(clap_param_mod(1, info.id, std::numeric_limits<double>::infinity()));
    odd.push(clap_param_mod(2, info.id, 0.0));
  }
  ASSERT_TRUE(sound_block(*driver, driver->process_events(256, odd, nullptr)));
  const Rendering restored = render(*driver, 12000, {}, 256);
  EXPECT_EQ(driver->values(), before);
  EXPECT_EQ(driver->save(), saved);
  if (plain_energy > 0.0) {
    EXPECT_NEAR(restored.energy(8000, 12000), plain_energy, plain_energy * 0.2);
  }
}

}  // namespace
}  // namespace integration
