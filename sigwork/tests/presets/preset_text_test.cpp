/*
 * Checks the text form of a sound both ways: what the formatter writes, what the parser accepts
 * and the exact message for rejected text. The parser tests take the text of a factory preset,
 * edit it with the line helpers at the top and compare the result with values known from the
 * presets, which thus serve as reference data. Messages are compared in full, so a reworded one
 * has to be changed here too.
 */
#include "sigwork/presets/preset_text.hpp"

#include "memory_clipboard.hpp"
#include "sigwork/presets/fx_section.hpp"
#include "sigwork/presets/preset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sigwork {
namespace {

// The next start is one past the newline found, so the text has to end in a newline, as the
// formatter's output does. Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t feed = text.find('\n', at);
    lines.push_back(text.substr(at, feed - at));
    at = feed + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The text of a sound without the lines whose key is `key`.
std::string without_key(const std::string& text, const std::string& key) {
  std::vector<std::string> kept;
  for (const std::string& line : lines_of(text)) {
    // rfind at position 0 matches only at the start of the line. The " = " keeps a key from
    // matching a longer one that begins with it.
    if (line.rfind(key + " = ", 0) != 0) kept.push_back(line);
  }
  return joined(kept);
}

// The text of a sound with the value of `key` replaced.
std::string with_value(const std::string& text, const std::string& key, const std::string& value) {
  // The new line goes to the end of the text, so after two replacements the second key's line
  // comes later.
  return without_key(text, key) + key + " = " + value + "\n";
}

std::string init_text() {
  return format_preset_text(Preset(0).sound());
}

// A text that parses gives "(read)", so a case that should fail shows as a plain mismatch and
// error() isn't called on a good result.
std::string paste_error(const std::string& text) {
  const auto sound = parse_preset_text(text);
  return sound.ok() ? std::string("(read)") : sound.error();
}

// The comparison is exact, so the digits written must be enough to restore the same float.
TEST(PresetText, EveryFactoryPresetReadsBackAsTheSameSound) {
  for (std::uint8_t p = 0; p < k_preset_count; ++p) {
    SCOPED_TRACE(fmt_preset(Preset(p)));
    const PresetSound sound = Preset(p).sound();
    const auto back = parse_preset_text(format_preset_text(sound));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), sound);
  }
}

TEST(PresetText, WritesOneLinePerKeyInItsOrder) {
  const std::string text = init_text();
  ASSERT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 84u);  // the header and 83 keys
  const std::vector<std::string> head(lines.begin(), lines.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{"quarvent-preset v1", "model = Continental",
                                            "slider1 = 0", "slider2 = 8", "slider3 = 0"}));
  EXPECT_EQ(lines[22], "bass_level = F");
  EXPECT_EQ(lines[24], "click = 0.4");
  EXPECT_EQ(lines[25], "dist_drive = 1");
  EXPECT_EQ(lines[82], "rotary_mix = 0");
  EXPECT_EQ(lines[83], "gain_db = 0");
  const auto keys = fx_section_keys();
  // The 58 effect keys fill indexes 25 to 82, right after click and right before gain_db at 83;
  // adding a key moves the indexes behind it.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i].key);
    EXPECT_EQ(lines[25 + i].rfind(std::string(keys[i].key) + " = ", 0), 0u);
  }
}

TEST(PresetText, WritesModesByName) {
  PresetSound sound = Preset(45).sound();  // Indie Pump: Hard, PingPong, Plate
  sound.effects.delay_type = 3;
  sound.effects.rotary_brake = true;
  sound.bass_level = BassLevel::Mf;
  const std::string text = format_preset_text(sound);
  for (const char* line :
       {"dist_shape = Hard\n", "delay_type = Bbd\n", "reverb_type = Plate\n",
        "rotary_brake = true\n", "rotary_speed = Slow\n", "bass_level = Mf\n",
        "chorus_voices = 2\n", "fxfilter_mode = Lowpass\n", "gain_db = -2.9\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos);
  }
}

TEST(PresetText, MissingOptionalKeysTakeTheInitValues) {
  // Wash with every optional effect key removed: the optional settings fall back to
  // Init while the required ones keep Wash's values.
  const PresetSound wash = Preset(43).sound();
  std::string text = format_preset_text(wash);
  for (const FxSectionKey& entry : fx_section_keys()) {
    if (!entry.required) text = without_key(text, std::string(entry.key));
  }
  const auto read = parse_preset_text(text);
  ASSERT_TRUE(read.ok()) << read.error();
  PresetSound expected = wash;
  const FxSettings init = Preset(0).sound().effects;
  for (const FxSectionKey& entry : fx_section_keys()) {
    if (entry.required) continue;
    // An entry names its field through a pointer to member for a float, a byte or a flag. A null
    // pointer skips the copy, so the three tests cover the field whatever its type.
    if (entry.number) expected.effects.*entry.number = init.*entry.number;
    if (entry.byte) expected.effects.*entry.byte = init.*entry.byte;
    if (entry.flag) expected.effects.*entry.flag = init.*entry.flag;
  }
  EXPECT_EQ(read.value(), expected);
  // Fixed numbers, because `expected` is itself built from Init and would follow a change there. A
  // missing chorus_voices gives 2, not a zeroed field.
  EXPECT_EQ(read.value().effects.chorus_voices, 2);
  EXPECT_EQ(read.value().effects.delay_type, 0);
  EXPECT_EQ(read.value().effects.flanger_mix, 0.0f);
}

TEST(PresetText, AcceptsLenientSyntax) {
  const PresetSound garage = Preset(1).sound();
  std::vector<std::string> lines = lines_of(format_preset_text(garage));
  std::vector<std::string> edited;
  edited.push_back("   " + lines[0] + "  ");
  edited.push_back("# copied from the organ");
  // A duplicate key: the loop below adds Garage's own slider2 line later, and the result equals
  // Garage only if the later line wins.
  edited.push_back("slider2 = 3   # overwritten below");
  edited.push_back("");
  edited.push_back("colour = blue");
  // Stops at 1 because the header at index 0 has already been added and has to stay first.
  for (std::size_t i = lines.size() - 1; i >= 1; --i) {  // any order
    const std::size_t eq = lines[i].find(" = ");
    edited.push_back("  " + lines[i].substr(0, eq) + "   =\t" + lines[i].substr(eq + 3) + " ");
  }
  const auto crlf = parse_preset_text(joined(edited, "\r\n"));
  ASSERT_TRUE(crlf.ok()) << crlf.error();
  EXPECT_EQ(crlf.value(), garage);
}

TEST(PresetText, ReadsAlternativeNamesAndClampsVoices) {
  struct Case {
    const char* key;
    const char* value;
    std::uint8_t FxSettings::*field;
    std::uint8_t expected;
  };
  // Both spellings of a delay type give the same number. Voice counts are pulled into 1 to 4
  // rather than refused: 9 becomes 4, while 0 and -3 become 1. A plus sign is allowed, so +3 is 3.
  const Case cases[] = {
      {"delay_type", "BBD", &FxSettings::delay_type, 3},
      {"delay_type", "Bbd", &FxSettings::delay_type, 3},
      {"delay_type", "Ping-Pong", &FxSettings::delay_type, 1},
      {"delay_type", "PingPong", &FxSettings::delay_type, 1},
      {"chorus_voices", "9", &FxSettings::chorus_voices, 4},
      {"chorus_voices", "0", &FxSettings::chorus_voices, 1},
      {"chorus_voices", "-3", &FxSettings::chorus_voices, 1},
      {"chorus_voices", "+3", &FxSettings::chorus_voices, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    const auto read = parse_preset_text(with_value(init_text(), c.key, c.value));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().effects.*c.field, c.expected);
  }
  // The spelling that was read isn't kept: BBD is stored as type 3, which is written back as Bbd.
  PresetSound bbd = Preset(0).sound();
  bbd.effects.delay_type =
      parse_preset_text(with_value(init_text(), "delay_type", "BBD")).value().effects.delay_type;
  EXPECT_NE(format_preset_text(bbd).find("delay_type = Bbd\n"), std::string::npos);
}

// Some cases hold two faults, to pin which one is reported. Fields are checked in reading order,
// not text order: in "tab before model" the model line stands before tab7, yet tab7 is named.
// Likewise a bare header misses slider1 first, although model is the first key written.
TEST(PresetText, ReportsEveryFaultWithItsMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const std::string init = init_text();
  const Case cases[] = {
      {"empty", "", "the clipboard is empty"},
      {"other text", "hello\n", "the clipboard doesn't hold a Quarvent sound"},
      {"blank first line", "\n" + init, "the clipboard doesn't hold a Quarvent sound"},
      {"other version", "quarvent-preset v2\n", "the clipboard doesn't hold a Quarvent sound"},
      {"header only", "quarvent-preset v1\n", "missing key: slider1"},
      {"no equals sign", "quarvent-preset v1\n\n# x\nslider1 8\n" + init.substr(19),
       "line 4: expected `key = value`"},
      {"line before keys", "quarvent-preset v1\nslider1 = 8\nslider1 8\n" + init.substr(19),
       "line 3: expected `key = value`"},
      {"two equals signs", with_value(init, "slider1", "8 = 9"), "slider1: invalid float literal"},
      {"empty number", with_value(init, "slider1", ""),
       "slider1: cannot parse float from empty string"},
      {"comma", with_value(init, "click", "0,4"), "click: invalid float literal"},
      {"switch case", with_value(init, "tab1", "True"), "tab1: expected true/false, got True"},
      {"model case", with_value(init, "model", "compact"), "unknown model: compact"},
      {"bass level", with_value(init, "bass_level", "FF"), "unknown bass_level: FF"},
      {"delay type", with_value(init, "delay_type", "bbd"), "unknown delay_type: bbd"},
      {"voices fraction", with_value(init, "chorus_voices", "2.5"),
       "chorus_voices: invalid digit found in string"},
      {"voices huge", with_value(init, "chorus_voices", "99999999999"),
       "chorus_voices: number too large to fit in target type"},
      {"voices tiny", with_value(init, "chorus_voices", "-99999999999"),
       "chorus_voices: number too small to fit in target type"},
      {"voices empty", with_value(init, "chorus_voices", ""),
       "chorus_voices: cannot parse integer from empty string"},
      {"brake", with_value(init, "rotary_brake", "yes"),
       "rotary_brake: expected true/false, got yes"},
      {"required effect", without_key(init, "reverb_width"), "missing key: reverb_width"},
      {"gain", without_key(init, "gain_db"), "missing key: gain_db"},
      // The first fault in reading order wins: sliders, tabs, boosters, model, ...
      {"tab before model", with_value(with_value(init, "model", "x"), "tab7", "x"),
       "tab7: expected true/false, got x"},
      {"slider before tab", without_key(with_value(init, "tab1", "x"), "slider6"),
       "missing key: slider6"},
      {"click before effects", with_value(without_key(init, "dist_drive"), "click", "x"),
       "click: invalid float literal"},
      {"effects in key order", without_key(without_key(init, "reverb_mix"), "delay_time"),
       "missing key: delay_time"},
      {"effects before gain", with_value(with_value(init, "gain_db", "x"), "eq_mix", "x"),
       "eq_mix: invalid float literal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paste_error(c.text), c.error);
  }
}

TEST(PresetText, PasteReadsTheClipboardAndReportsItsFailure) {
  testing::MemoryClipboard clipboard;
  clipboard.text = format_preset_text(Preset(17).sound());
  const auto pasted = read_preset_from_clipboard(clipboard);
  ASSERT_TRUE(pasted.ok()) << pasted.error();
  EXPECT_EQ(pasted.value(), Preset(17).sound());

  clipboard.text.reset();
  EXPECT_EQ(read_preset_from_clipboard(clipboard).error(),
            "clipboard read failed: no text on the clipboard");
  // The text is still absent here, so the message shows that a clipboard failure is reported ahead
  // of missing text.
  clipboard.failure = "owner vanished";
  EXPECT_EQ(read_preset_from_clipboard(clipboard).error(), "clipboard read failed: owner vanished");
  EXPECT_EQ(clipboard_write_text(clipboard, "x").error(), "clipboard write failed: owner vanished");
}

TEST(PresetText, ReadsNumbersUnclampedAndSpecialWords) {
  // Parsing applies no range: slider1 takes 1000 although the slider parameters end at 8. Limits
  // and NaN are dealt with later, on the way to the parameters.
  const std::string text = with_value(
      with_value(with_value(init_text(), "slider1", "+1e3"), "click", "-inf"), "eq_mix", "NaN");
  const auto read = parse_preset_text(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value().slider[0], 1000.0f);
  EXPECT_EQ(read.value().click, -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(read.value().effects.eq_mix));
}

}  // namespace
}  // namespace sigwork
