/*
 * Splits a preset text into lines and reads the `key = value` ones into a map. Both functions take
 * the first line through the same reader and trim it alike, so they agree on what the header is.
 * Parsing stops at the first malformed line and returns an error in place of the map.
 */
#include "sigwork/presets/preset_lines.hpp"

#include "sigwork/presets/unicode_text.hpp"

#include <utility>

namespace sigwork {

namespace {

// Walks the lines of a text the way the format defines them.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    const std::size_t feed = text_.find('\n', at_);
    const std::size_t end = feed == std::string_view::npos ? text_.size() : feed;
    line = text_.substr(at_, end - at_);
    // Drops one carriage return, so CRLF and LF texts give the same lines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Moving past the feed means a final '\n' starts no extra line: "a\n" holds one line.
    at_ = feed == std::string_view::npos ? text_.size() : feed + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

FirstLine preset_first_line(std::string_view text) {
  LineReader lines(text);
  std::string_view line;
  if (!lines.next(line)) return {};
  return {true, trim_white_space(line)};
}

TextResult<PresetKeyMap> parse_preset_lines(std::string_view text, std::string_view header) {
  using Result = TextResult<PresetKeyMap>;
  LineReader lines(text);
  std::string_view line;
  if (!lines.next(line)) return Result::failure("empty preset");
  const std::string_view first = trim_white_space(line);
  if (first != header) {
    return Result::failure("bad header: expected " + std::string(header) + ", got " +
                           std::string(first));
  }
  PresetKeyMap map;
  std::size_t number = 1;
  while (lines.next(line)) {
    ++number;
    // The comment is cut before the split, so a value cannot contain '#'.
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim_white_space(line);
    if (line.empty()) continue;
    // The first '=' splits the line; later ones belong to the value.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return Result::failure("line " + std::to_string(number) + ": expected `key = value`");
    }
    const std::string_view key = trim_white_space(line.substr(0, equals));
    const std::string_view value = trim_white_space(line.substr(equals + 1));
    // A repeated key keeps its last value.
    map.insert_or_assign(std::string(key), std::string(value));
  }
  return Result::success(std::move(map));
}

}  // namespace sigwork
