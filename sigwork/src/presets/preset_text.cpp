/*
 * Converts an organ sound to and from preset text and passes that text through the clipboard.
 * Writing snapshots the parameters into a sound and appends a header and keyed lines; reading
 * checks the header, parses the lines into a map and fills a new sound from it. Values are looked
 * up by key, so the order of lines in a text does not matter. Reading returns the sound and leaves
 * applying it to the caller.
 */
#include "sigwork/presets/preset_text.hpp"

#include "sigwork/params/organ_enums.hpp"
#include "sigwork/presets/fx_settings_text.hpp"
#include "sigwork/presets/preset_line_writer.hpp"
#include "sigwork/presets/preset_lines.hpp"
#include "sigwork/presets/preset_values.hpp"

#include <array>

namespace sigwork {

namespace {

// The position of a key in these arrays is also the index into the sound's array. Reading and
// writing both loop over them, so a reordering would change which field an existing text fills.
constexpr std::array<std::string_view, 6> k_slider_keys{"slider1", "slider2", "slider3",
                                                        "slider4", "slider5", "slider6"};
constexpr std::array<std::string_view, 7> k_tab_keys{"tab1", "tab2", "tab3", "tab4",
                                                     "tab5", "tab6", "tab7"};
constexpr std::array<std::string_view, 5> k_mtb_keys{"mtb1", "mtb2", "mtb3", "mtb4", "mtb5"};

// Copies a read value into `field`, or keeps the first error in `error`.
template <typename T, typename F>
bool take(const TextResult<T>& result, F& field, std::string& error) {
  if (!result.ok()) {
    error = result.error();
    return false;
  }
  field = result.value();
  return true;
}

// Stops at the first failed read and returns its message; an empty string means that all reads
// succeeded. After a failure `sound` is only partly filled and must be dropped.
std::string read_organ_keys(const PresetKeyMap& map, PresetSound& sound) {
  std::string error;
  for (std::size_t i = 0; i < k_slider_keys.size(); ++i) {
    if (!take(preset_float(map, k_slider_keys[i]), sound.slider[i], error)) return error;
  }
  for (std::size_t i = 0; i < k_tab_keys.size(); ++i) {
    if (!take(preset_bool(map, k_tab_keys[i]), sound.tab[i], error)) return error;
  }
  for (std::size_t i = 0; i < k_mtb_keys.size(); ++i) {
    if (!take(preset_bool(map, k_mtb_keys[i]), sound.mtb[i], error)) return error;
  }
  if (!take(parse_model_value(map, "model"), sound.model, error)) return error;
  if (!take(preset_bool(map, "vibrato_fast"), sound.vibrato_fast, error)) return error;
  if (!take(preset_bool(map, "vibrato_heavy"), sound.vibrato_heavy, error)) return error;
  if (!take(parse_bass_level_value(map, "bass_level"), sound.bass_level, error)) return error;
  if (!take(preset_bool(map, "vibrato"), sound.vibrato, error)) return error;
  if (!take(preset_float(map, "click"), sound.click, error)) return error;
  if (!take(read_fx_settings_text(map), sound.effects, error)) return error;
  // The last read needs no test: `take` has either set `error` or left it empty, and both are the
  // right result.
  take(preset_float(map, "gain_db"), sound.gain_db, error);
  return error;
}

}  // namespace

std::string format_preset_text(const PresetSound& sound) {
  std::string text;
  // Saves regrowing the string while lines are appended; a longer text still fits, as the string
  // can grow.
  text.reserve(2048);
  write_header_line(text, k_preset_header);
  // Any model other than Compact is written as Continental.
  write_name_line(text, "model",
                  sound.model == OrganModel::Compact ? fmt_organ_model(OrganModel::Compact)
                                                     : fmt_organ_model(OrganModel::Continental));
  for (std::size_t i = 0; i < k_slider_keys.size(); ++i) {
    write_float_line(text, k_slider_keys[i], sound.slider[i]);
  }
  for (std::size_t i = 0; i < k_tab_keys.size(); ++i)
    write_bool_line(text, k_tab_keys[i], sound.tab[i]);
  for (std::size_t i = 0; i < k_mtb_keys.size(); ++i)
    write_bool_line(text, k_mtb_keys[i], sound.mtb[i]);
  write_bool_line(text, "vibrato_fast", sound.vibrato_fast);
  write_bool_line(text, "vibrato_heavy", sound.vibrato_heavy);
  write_name_line(text, "bass_level",
                  fmt_bass_level(enum_from_index<BassLevel>(to_byte(sound.bass_level))));
  write_bool_line(text, "vibrato", sound.vibrato);
  write_float_line(text, "click", sound.click);
  write_fx_settings_text(text, sound.effects);
  write_float_line(text, "gain_db", sound.gain_db);
  return text;
}

TextResult<PresetSound> parse_preset_text(std::string_view text) {
  using Result = TextResult<PresetSound>;
  // Looked at before the full parse so that foreign clipboard contents get a message about the
  // clipboard, not the parser's header error. A text of just "\n" does have a line, a blank one,
  // so it goes on to the header comparison.
  const FirstLine first = preset_first_line(text);
  if (!first.has_line) return Result::failure("the clipboard is empty");
  if (first.text != k_preset_header) {
    return Result::failure("the clipboard doesn't hold a Quarvent sound");
  }
  // The parser compares the header again, which succeeds by now, so a failure here comes from a
  // later line without '='.
  const auto map = parse_preset_lines(text, k_preset_header);
  if (!map.ok()) return Result::failure(map.error());
  PresetSound sound;
  std::string error = read_organ_keys(map.value(), sound);
  if (!error.empty()) return Result::failure(std::move(error));
  return Result::success(sound);
}

TextResult<Done> write_preset_text(const SoundParams& params, Clipboard& clipboard) {
  return clipboard_write_text(clipboard, format_preset_text(current_sound(params)));
}

TextResult<PresetSound> read_preset_from_clipboard(Clipboard& clipboard) {
  const auto text = clipboard_read_text(clipboard);
  // A failed clipboard read keeps its own message and nothing is parsed.
  if (!text.ok()) return TextResult<PresetSound>::failure(text.error());
  return parse_preset_text(text.value());
}

}  // namespace sigwork
