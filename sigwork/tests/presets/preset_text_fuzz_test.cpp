// Untrusted clipboard text: random, mutated and very large inputs must give either a
// sound or exactly one of the reader's messages, never a crash.
#include "organ_param_fixture.hpp"
#include "sigwork/presets/fx_section.hpp"
#include "sigwork/presets/preset.hpp"
#include "sigwork/presets/preset_text.hpp"
#include "sigwork/presets/preset_writes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace sigwork {
namespace {

// The keys a reader message may name. The effect keys come from fx_section_keys, so a key added
// there is accepted here without an edit, while the others are listed by hand and must be extended
// with the format.
std::set<std::string> known_keys() {
  std::set<std::string> keys{"model",   "vibrato_fast", "vibrato_heavy", "bass_level",
                             "vibrato", "click",        "gain_db"};
  for (int i = 1; i <= 6; ++i) keys.insert("slider" + std::to_string(i));
  for (int i = 1; i <= 7; ++i) keys.insert("tab" + std::to_string(i));
  for (int i = 1; i <= 5; ++i) keys.insert("mtb" + std::to_string(i));
  for (const FxSectionKey& entry : fx_section_keys()) keys.insert(std::string(entry.key));
  return keys;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// True when `message` is one of the reader's messages, with a key the format knows.
bool is_reader_message(const std::string& message) {
  static const std::set<std::string> keys = known_keys();
  static const std::set<std::string> reasons{"invalid float literal",
                                             "cannot parse float from empty string",
                                             "cannot parse integer from empty string",
                                             "invalid digit found in string",
                                             "number too large to fit in target type",
                                             "number too small to fit in target type"};
  if (message == "the clipboard is empty" ||
      message == "the clipboard doesn't hold a Quarvent sound") {
    return true;
  }
  if (starts_with(message, "line ")) {
    const std::size_t colon = message.find(": expected `key = value`");
    if (colon == std::string::npos || colon + 24 != message.size() || colon <= 5) return false;
    return message.find_first_not_of("0123456789", 5) == colon;
  }
  if (starts_with(message, "missing key: ")) return keys.contains(message.substr(13));
  if (starts_with(message, "unknown ")) {
    const std::size_t colon = message.find(": ");
    // The key lies between the 8 characters of the prefix and the colon: for unknown model: x the
    // colon is at 13, which leaves the 5 characters of model.
    return colon != std::string::npos && keys.contains(message.substr(8, colon - 8));
  }
  const std::size_t colon = message.find(": ");
  if (colon == std::string::npos || !keys.contains(message.substr(0, colon))) return false;
  const std::string rest = message.substr(colon + 2);
  // The text after got is whatever the input held, so just the part before it can be checked.
  return reasons.contains(rest) || starts_with(rest, "expected true/false, got ");
}

// A fatal assertion returns from this function alone, which is why callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop their own loops as well.
void expect_safe(const std::string& text) {
  const auto read = parse_preset_text(text);
  if (!read.ok()) {
    ASSERT_TRUE(is_reader_message(read.error())) << read.error();
    return;
  }
  // A sound that reads also writes, and its text reads again.
  const auto again = parse_preset_text(format_preset_text(read.value()));
  ASSERT_TRUE(again.ok()) << again.error();
}

// Made largely of characters that the format gives meaning to, so that random text forms equals
// signs, comments, numbers, nan, inf and booleans more often than uniform bytes would.
constexpr std::string_view k_alphabet = "=#\r\n \t.-+eE0123456789nanifINFtrueFalse\xc2\xa0\xff";

TEST(PresetTextFuzz, RandomTextGivesASoundOrAReaderMessage) {
  // A fixed seed, with plain remainders in place of library distributions, gives the same texts on
  // each run, so a failure can be repeated.
  std::mt19937 random(2024);
  for (int i = 0; i < 3000; ++i) {
    // Half of the texts open with a valid header, as without one the reading would rarely get past
    // the first line.
    std::string text = i % 2 == 0 ? "quarvent-preset v1\n" : "";
    const int length = static_cast<int>(random() % 300);
    for (int j = 0; j < length; ++j) {
      text.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256)
                                       : k_alphabet[random() % k_alphabet.size()]);
    }
    ASSERT_NO_FATAL_FAILURE(expect_safe(text));
  }
}

TEST(PresetTextFuzz, MutatedFactoryTextsGiveASoundOrAReaderMessage) {
  std::mt19937 random(7);
  int read_count = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string text = format_preset_text(Preset(static_cast<std::uint8_t>(i % 51)).sound());
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The remainder needs a text that is not empty, which the check at the end of the loop body
      // ensures before the next edit.
      const std::size_t at = random() % text.size();
      switch (random() % 5) {
        case 0:
          text[at] = k_alphabet[random() % k_alphabet.size()];
          break;
        case 1:
          text.insert(at, 1, static_cast<char>(random() % 256));
          break;
        case 2:
          text.erase(at, random() % 40);
          break;
        case 3: {  // repeat a line somewhere else
          const std::size_t begin = text.rfind('\n', at);
          const std::size_t start = begin == std::string::npos ? 0 : begin + 1;
          const std::size_t end = text.find('\n', at);
          text += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
          text += '\n';
          break;
        }
        default:
          text.insert(at, std::string(random() % 60, '9'));
          break;
      }
      if (text.empty()) break;
    }
    if (parse_preset_text(text).ok()) ++read_count;
    ASSERT_NO_FATAL_FAILURE(expect_safe(text));
  }
  EXPECT_GT(read_count, 100);  // the mutations also reach the value readers' success path
}

TEST(PresetTextFuzz, VeryLargeTextsAreReadWholeWithoutHarm) {
  const std::string init = format_preset_text(Preset(0).sound());
  std::string many_keys = init;
  for (int i = 0; i < 100000; ++i) many_keys += "unknown_" + std::to_string(i) + " = 1\n";
  // With 2^20 zeros after the point the value is far below the smallest float and must read as 0,
  // as is expected below.
  std::string long_number = init + "slider1 = 0." + std::string(1 << 20, '0') + "1\n";
  std::string long_key =
      init + std::string(1 << 20, 'k') + " = " + std::string(1 << 20, '=') + "\n";
  std::string equals_only = "quarvent-preset v1\n" + std::string(1 << 21, '=');
  std::string feeds = "quarvent-preset v1" + std::string(1 << 21, '\n') + "broken";
  for (const std::string* text : {&many_keys, &long_number, &long_key, &equals_only, &feeds}) {
    ASSERT_NO_FATAL_FAILURE(expect_safe(*text));
  }
  EXPECT_EQ(parse_preset_text(long_number).value().slider[0], 0.0f);
  EXPECT_EQ(parse_preset_text(feeds).error(),
            "line " + std::to_string((1 << 21) + 1) + ": expected `key = value`");
}

// Pasting what reads never leaves a parameter non-finite or outside its range.
TEST(PresetTextFuzz, PastedValuesKeepEveryParameterFinite) {
  testing::OrganParamFixture organ;
  const SoundParams params = organ.sound_params();
  testing::RecordingGuiContext context;
  std::vector<plugkit::ParamRef> all;
  // Preset 0 is Continental and 16 Compact, so the writes for both models contribute parameters. A
  // parameter may be in the list twice, which merely checks it twice.
  for (const std::uint8_t p : {std::uint8_t{0}, std::uint8_t{16}}) {
    for (const ParamWrite& write : param_writes(Preset(p).sound(), params, p)) {
      all.push_back(write.parameter);
    }
  }
  const char* extremes[] = {"nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e-45", "-0"};
  std::mt19937 random(99);
  std::vector<std::string> number_keys{"click", "gain_db"};
  for (int i = 1; i <= 6; ++i) number_keys.push_back("slider" + std::to_string(i));
  for (const FxSectionKey& entry : fx_section_keys()) {
    // Only keys read as plain numbers are used, since the test needs a text that still reads with
    // words such as nan in it.
    if (entry.form == FxValueForm::number) number_keys.push_back(std::string(entry.key));
  }
  for (int i = 0; i < 300; ++i) {
    std::string text = format_preset_text(Preset(static_cast<std::uint8_t>(i % 51)).sound());
    for (int k = 0; k < 12; ++k) {
      // Appended after a complete preset, each line overrides the earlier value of its key, so the
      // extremes are what gets read.
      text += number_keys[random() % number_keys.size()] + " = " + extremes[random() % 8] + "\n";
    }
    const auto sound = parse_preset_text(text);
    ASSERT_TRUE(sound.ok()) << sound.error();
    // The reader lets nan and inf through, so the limits must hold by the time the writes are
    // applied.
    apply_param_writes(context, param_writes(sound.value(), params, 255));
    for (const plugkit::ParamRef& param : all) {
      const float normalized = param->normalized_value();
      // NaN fails both comparisons, so this also catches a parameter that is not a number.
      ASSERT_TRUE(normalized >= 0.0f && normalized <= 1.0f) << param->name();
      if (const plugkit::FloatParam* f = param.as_float()) {
        ASSERT_TRUE(std::isfinite(f->unmodulated_value())) << param->name();
      }
    }
    // Reads the sound back from the parameters, so that the decibel value must be finite even
    // after a gain_db of -inf was pasted.
    ASSERT_TRUE(std::isfinite(current_sound(params).gain_db));
  }
}

}  // namespace
}  // namespace sigwork
