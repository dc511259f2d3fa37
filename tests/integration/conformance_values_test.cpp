// Host conformance, exact values: the defaults and typed numbers hosts see read as the numbers
// themselves, values written back as read leave the saved state as it was, and a value's text
// read back gives that text again.

#include "conformance_fixture.hpp"
#include "support/organ_param_table.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace integration {
namespace {

using quarvent::test_support::k_organ_param_rows;
using quarvent::test_support::ParamRow;

// "%.*f" of a value, without a minus sign when it rounds to zero.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // The sign is left out of the tested view only, so a minus is dropped just when nothing but
  // zeros and the point follow it. With two decimals, -0.004 prints as "-0.00" and comes back as
  // "0.00", while -0.04 keeps its sign as "-0.04".
  const std::string_view digits = text[0] == '-' ? std::string_view(text + 1) : text;
  return digits.find_first_not_of("0.") == std::string_view::npos ? std::string(digits) : text;
}

// The shortest decimal that reads back to the same float.
std::string shortest(float value) {
  char text[64];
  // Without a precision argument to_chars picks the fewest digits that still identify the float,
  // so 20.000002f gives "20.000002". It writes no terminator, which is why the string is built
  // from the range up to written.ptr.
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, written.ptr);
}

std::string hz_then_khz(float value) {
  // The unit is chosen from the rounded hertz, not the raw value: 999.4 shows "999 Hz", but 999.6
  // rounds to 1000 and shows "1.0 kHz" instead of "1000 Hz".
  return std::lround(value) < 1000 ? fixed(value, 0) + " Hz" : fixed(value / 1000.0, 1) + " kHz";
}

// The text hosts must be shown for a plain value of `row`, unit included, by the instrument's
// text rules.
std::string expected_text(const ParamRow& row, float v) {
  // The rules are tried from top to bottom, and a row that matches none of them gets two decimals
  // and its unit. A parameter with a text rule of its own therefore needs a branch above the last
  // return.
  const std::string_view id = row.id;
  const std::string unit = row.unit;
  static const std::set<std::string_view> one_decimal{"slider_1", "slider_2",  "slider_3",
                                                      "slider_4", "slider_5",  "slider_6",
                                                      "vib_rate", "vib_depth", "tuning"};
  static const std::set<std::string_view> frequencies{
      "fx_filter_cutoff", "fx_dist_lcut", "fx_dist_xover", "fx_flanger_damp", "fx_delay_lcut",
      "fx_delay_hcut",    "fx_eq_lfreq",  "fx_eq_mfreq",   "fx_eq_hfreq"};
  if (one_decimal.contains(id)) return fixed(v, 1) + unit;
  if (id == "flute_hz") return fixed(v, 0) + unit;
  // "Off" is a word and takes no unit.
  if (id == "oct_tone") return v < 0.05f ? "Off" : fixed(v, 1) + "x" + unit;
  // This bound is exclusive: exactly 20 still shows as a number. For fx_eq_lcut below, exactly 20
  // already reads "Off".
  if (id == "low_cut") return v < 20.0f ? "Off" : shortest(v) + unit;
  // The plain gain is a linear factor, so 1.0 shows as 0.00 and 0.1 as -20.00. Values under
  // 0.00001, which is -100 dB, show "-inf" and, unlike "Off", keep the unit.
  if (id == "gain") return (v < 0.00001f ? "-inf" : fixed(20.0 * std::log10(v), 2)) + unit;
  if (frequencies.contains(id)) return hz_then_khz(v) + unit;
  if (id == "fx_chorus_tone" || id == "fx_eq_hcut") {
    return v >= 20000.0f ? "Off" : hz_then_khz(v) + unit;
  }
  if (id == "fx_eq_lcut") return v <= 20.0f ? "Off" : hz_then_khz(v) + unit;
  if (id == "fx_delay_time") return fixed(v, 3) + unit;
  // The plain value is in seconds and the text in whole milliseconds: 0.04 shows as 40.
  if (id == "fx_reverb_pre") return fixed(v * 1000.0, 0) + unit;
  return fixed(v, 2) + unit;
}

// A number a player may type for `row`, in the units and at most the precision its text shows,
// and the plain value it stands for.
struct Typed {
  std::string text;
  float plain = 0.0f;
};

// The plain value is worked out from the rounded text, never from the random draw, because the
// plug-in sees only the text. Using the draw itself would make the expected text differ whenever
// rounding moved the number.
Typed typed_number(const ParamRow& row, std::mt19937& random) {
  const std::string_view id = row.id;
  const double v = std::uniform_real_distribution<double>(row.min, row.max)(random);
  if (id == "gain") {
    // Gain is drawn in decibels rather than from the row's plain range, then turned back into a
    // factor: "-20.00" stands for 10^(-20/20) = 0.1.
    const std::string db = fixed(std::uniform_real_distribution<double>(-60.0, 12.0)(random), 2);
    return {db, static_cast<float>(std::pow(10.0, std::stod(db) / 20.0))};
  }
  if (id == "fx_reverb_pre") {
    const std::string ms = fixed(v * 1000.0, 0);
    return {ms, static_cast<float>(std::stod(ms) / 1000.0)};
  }
  // The text shown for the drawn value serves as the pattern for the precision. A text without a
  // point, "Off" included, leaves the typed number whole, and so does a kHz text, whose number is
  // typed in hertz.
  const std::string probe = expected_text(row, static_cast<float>(v));
  int decimals = 0;
  if (id == "low_cut") {
    // The text of low_cut shows as many digits as the float needs, so it sets no precision to
    // copy; zero to three decimals are drawn instead.
    decimals = static_cast<int>(random() % 4);
  } else if (const std::size_t point = probe.find('.');
             point != std::string::npos && probe.find("kHz") == std::string::npos) {
    // Counts the digits between the point and the unit: in "6.8 ct" the point is at 1 and the
    // first other character at 3, giving 3 - 1 - 1 = 1. When no unit follows, as in "1.00", the
    // end of the text is used, giving 4 - 1 - 1 = 2.
    const std::size_t end = probe.find_first_not_of("0123456789", point + 1);
    decimals = static_cast<int>((end == std::string::npos ? probe.size() : end) - point - 1);
  }
  std::string text = fixed(v, decimals);
  // Whole hertz shown in kHz: none halfway between two shown tenths.
  if (probe.find("kHz") != std::string::npos && std::stoi(text) % 100 == 50) {
    // 2050 lies exactly between 2.0 and 2.1 kHz, where tiny float differences decide the rounding.
    // Typing 2049 instead gives "2.0 kHz" without doubt.
    text = std::to_string(std::stoi(text) - 1);
  }
  // Rounding to the shown decimals can carry the text just past an end of the range; a maximum of
  // 0.996 would be typed as "1.00". The expected plain value is therefore held inside the range.
  const float plain =
      std::clamp(std::stof(text), static_cast<float>(row.min), static_cast<float>(row.max));
  return {std::move(text), plain};
}

// Whether a text names a number (texts such as "Off" stand for a whole range).
bool text_has_digit(const std::string& text) {
  // "-inf" with its unit has no digit either, so it counts as a word just like "Off".
  return text.find_first_of("0123456789") != std::string::npos;
}

class ConformanceValues : public ConformanceTest {
 protected:
  // The float rows with the format's parameter of each.
  std::vector<std::pair<const ParamRow*, ParamInfo>> float_params(const PluginDriver& driver) {
    std::vector<std::pair<const ParamRow*, ParamInfo>> found;
    for (const ParamRow& row : k_organ_param_rows) {
      if (row.kind != ParamRow::Kind::Float) continue;
      const std::optional<ParamInfo> info = driver.param_named(row.name);
      // A row without a parameter is reported and left out, so callers go on with the others.
      // ASSERT_TRUE cannot be used here, since it needs a function that returns void.
      EXPECT_TRUE(info.has_value()) << row.name;
      if (info) found.emplace_back(&row, *info);
    }
    return found;
  }

  // The saved state's number for a float parameter.
  static double stored(PluginDriver& driver, const char* id) {
    const std::optional<std::string> state = driver.save();
    // Not-a-number stands for a state that could not be saved, parsed or searched. It equals
    // nothing, itself included, so the caller's EXPECT_EQ fails instead of matching by chance.
    if (!state) return std::nan("");
    const nlohmann::json json = nlohmann::json::parse(*state, nullptr, false);
    if (json.is_discarded() || !json["params"].contains(id)) return std::nan("");
    const nlohmann::json& value = json["params"][id]["f32"];
    return value.is_number() ? value.get<double>() : std::nan("");
  }
};

TEST_P(ConformanceValues, DefaultsReadAsTheDefaultNumbers) {
  const auto driver = make();
  // These texts are written out by hand instead of coming from expected_text, so a mistake in that
  // helper cannot hide here. The loop further down then covers every float row through the helper.
  const struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"Low Cut", "105 Hz"},     {"Flute Corner", "150 Hz"},   {"Vibrato Depth", "6.8 ct"},
      {"Edge", "2.7x"},          {"Tuning", "440.0 Hz"},       {"Gain", "0.00 dB"},
      {"Delay Time", "0.300 s"}, {"Chorus Rate", "0.60 Hz"},   {"Chorus Tone", "Off"},
      {"EQ Mid Q", "1.00"},      {"Filter Cutoff", "2.0 kHz"}, {"Round Filter Scale", "0.52 x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ParamInfo> info = driver->param_named(c.name);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(driver->text(info->id, info->default_value), std::string(c.text));
    // The value a new instance currently holds must read the same as the default it declares.
    EXPECT_EQ(driver->text(info->id, driver->value(info->id)), std::string(c.text));
  }
  for (const auto& [row, info] : float_params(*driver)) {
    SCOPED_TRACE(row->id);
    EXPECT_EQ(driver->text(info.id, info.default_value),
              expected_text(*row, static_cast<float>(row->default_plain)));
  }
}

TEST_P(ConformanceValues, TypedNumbersAreStoredAndShownAsTyped) {
  // "typed" goes into parse, "shown" is the text expected afterwards, and "stored" is the number
  // expected in the saved state. They may differ: "20.4" shows as "20 Hz" but must be stored as
  // 20.4, so display rounding may not reach the state.
  const struct Case {
    const char* name;
    const char* id;
    const char* typed;
    const char* shown;
    double stored;
  } cases[] = {
      {"Low Cut", "low_cut", "105", "105 Hz", 105.0},
      {"Low Cut", "low_cut", "21", "21 Hz", 21.0},
      {"Low Cut", "low_cut", "150", "150 Hz", 150.0},
      {"Low Cut", "low_cut", "333.3", "333.3 Hz", 333.3},
      {"Low Cut", "low_cut", "20.000002 Hz", "20.000002 Hz", 20.000002},
      {"Flute Corner", "flute_hz", "151", "151 Hz", 151.0},
      {"Delay Time", "fx_delay_time", "0.3", "0.300 s", 0.3},
      {"Chorus Rate", "fx_chorus_rate", "0.6", "0.60 Hz", 0.6},
      {"Reverb Pre-delay", "fx_reverb_pre", "40 ms", "40 ms", 0.04},
      {"Dist Low Cut", "fx_dist_lcut", "20.4", "20 Hz", 20.4},
      {"Gain", "gain", "0", "0.00 dB", 1.0},
  };
  const auto driver = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " '" << c.typed << "'");
    const std::optional<ParamInfo> info = driver->param_named(c.name);
    ASSERT_TRUE(info.has_value());
    const std::optional<double> value = driver->parse(info->id, c.typed);
    ASSERT_TRUE(value.has_value());
    const HostEvent event = param_value(0, info->id, *value);
    driver->flush({&event, 1});
    EXPECT_EQ(driver->value(info->id), *value);
    EXPECT_EQ(driver->text(info->id, driver->value(info->id)), std::string(c.shown));
    // The comparison is exact and in double. A float 333.3 widened to double is about 333.29999
    // and would fail, so the state has to hold the short decimal.
    EXPECT_EQ(stored(*driver, c.id), c.stored);
  }
}

TEST_P(ConformanceValues, EveryTypedNumberShowsAsItsOwnText) {
  const auto driver = make();
  std::mt19937 random(5);
  for (const auto& [row, info] : float_params(*driver)) {
    SCOPED_TRACE(row->id);
    int failures = 0;
    // Stops after three wrong texts per parameter to keep the log readable. Nothing is flushed
    // here; parse and text are asked directly, so the draws do not affect one another.
    for (int i = 0; i < 200 && failures < 3; ++i) {
      const Typed typed = typed_number(*row, random);
      const std::optional<double> value = driver->parse(info.id, typed.text);
      ASSERT_TRUE(value.has_value()) << typed.text;
      const std::string shown = driver->text(info.id, *value).value_or("");
      if (shown != expected_text(*row, typed.plain)) {
        ADD_FAILURE() << "'" << typed.text << "' shows as '" << shown << "', not '"
                      << expected_text(*row, typed.plain) << "'";
        ++failures;
      }
    }
  }
}

TEST_P(ConformanceValues, ValuesWrittenBackAsReadLeaveTheStateAsItWas) {
  const auto driver = make();
  const std::vector<ParamInfo> infos = driver->params();
  // All values are collected before the single flush, so each one is read before any is written.
  // Hidden and stepped parameters are included.
  const auto write_back = [&](auto value_of) {
    std::vector<HostEvent> events;
    for (const ParamInfo& info : infos) events.push_back(param_value(0, info.id, value_of(info)));
    driver->flush(events);
  };
  const std::optional<std::string> fresh = driver->save();
  ASSERT_TRUE(fresh.has_value());
  write_back([](const ParamInfo& info) { return info.default_value; });
  EXPECT_EQ(driver->save(), fresh);

  // Values typed as texts, then every value read and written back.
  std::mt19937 random(7);
  std::vector<HostEvent> typed;
  for (const ParamInfo& info : infos) {
    if (info.hidden || info.steps > 0) continue;
    const double v = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // Going through the text first gives values a player could have typed, already rounded to the
    // shown precision.
    const std::optional<double> parsed = driver->parse(info.id, *driver->text(info.id, v));
    if (parsed) typed.push_back(param_value(0, info.id, *parsed));
  }
  driver->flush(typed);
  const std::optional<std::string> edited = driver->save();
  // If the edits had changed nothing, the last comparison would only repeat the one made with the
  // defaults.
  ASSERT_NE(edited, fresh);
  write_back([&](const ParamInfo& info) { return driver->value(info.id); });
  EXPECT_EQ(driver->save(), edited);
}

TEST_P(ConformanceValues, TextToValueToTextIsStable) {
  std::mt19937 random(11);
  // The list holds its own copies of the infos and pointers into the row table; the instance it
  // was read from is not used in the loop.
  for (const auto& [row, info] : float_params(*make())) {
    SCOPED_TRACE(row->id);
    // An instance of its own per parameter: its thousands of calls would overflow one log.
    ThreadRecorder recorder;
    AudioThread audio{recorder};
    // Declared after the recorder and the audio thread it is given, so it is destroyed before
    // both.
    const std::unique_ptr<PluginDriver> driver = make_driver(format(), recorder, audio);
    int failures = 0;
    for (int i = 0; i < 1000 && failures < 3; ++i) {
      const double v = std::uniform_real_distribution<double>(0.0, 1.0)(random);
      const std::string first = driver->text(info.id, v).value_or("");
      const std::optional<double> read = driver->parse(info.id, first);
      ASSERT_TRUE(read.has_value()) << first;
      const std::string second = driver->text(info.id, *read).value_or("");
      // A number shown just inside an off point ("20.0 kHz" for 19,990 Hz) reads as the off
      // point, which shows "Off": the text's own rounding.
      const bool onto_off_point =
          !text_has_digit(second) && (*read == info.min_value || *read == info.max_value);
      if (second != first && !onto_off_point) {
        ADD_FAILURE() << "'" << first << "' reads back as '" << second << "' (from " << v << ")";
        ++failures;
      }
      // The second text must reproduce itself without any exception: even where the first step
      // ended on "Off", reading "Off" has to give "Off" again.
      const std::optional<double> again = driver->parse(info.id, second);
      ASSERT_TRUE(again.has_value()) << second;
      if (driver->text(info.id, *again) != second) {
        ADD_FAILURE() << "'" << second << "' reads back as '"
                      << driver->text(info.id, *again).value_or("") << "'";
        ++failures;
      }
    }
    for (const std::string& violation : recorder.violations()) ADD_FAILURE() << violation;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConformanceValues, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

}  // namespace
}  // namespace integration
