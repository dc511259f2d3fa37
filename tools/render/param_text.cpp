#include "param_text.hpp"

#include "shown_name.hpp"

#include <plugkit/formatters.hpp>

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace render {
namespace {

// The edges of a numeric parameter's range, in its plain units, with their texts.
struct NumericRange {
  float min = 0.0f;
  float max = 0.0f;
  std::string min_text;  // with its unit: "415.0 Hz", "20 Hz", "Off"
  std::string max_text;  // "466.0 Hz", "20.0 kHz"
  std::string text;      // "415.0 to 466.0 Hz"
};

template <typename NumericParam>
NumericRange numeric_range(const NumericParam& param) {
  const auto min = param.range().min();
  const auto max = param.range().max();
  const double min_normalized = param.preview_normalized(min);
  std::string max_text = param.normalized_value_to_string(param.preview_normalized(max), true);
  std::string text = param.normalized_value_to_string(min_normalized, false) + " to " + max_text;
  return {static_cast<float>(min), static_cast<float>(max),
          param.normalized_value_to_string(min_normalized, true), std::move(max_text),
          std::move(text)};
}

std::optional<NumericRange> range_of(const plugkit::ParamRef& param) {
  if (const plugkit::FloatParam* p = param.as_float()) return numeric_range(*p);
  if (const plugkit::IntParam* p = param.as_int()) return numeric_range(*p);
  return std::nullopt;
}

std::optional<float> plain_value(const plugkit::ParamRef& param, std::string_view text) {
  if (const plugkit::FloatParam* p = param.as_float()) return p->string_to_plain(text);
  if (const plugkit::IntParam* p = param.as_int()) return p->string_to_plain(text);
  return std::nullopt;
}

// What follows the number that `text` begins with: " Hz" of "20 Hz", "x" of "64.0x", "" of "-inf"
// or "+5"; nullopt when it begins with none ("Off", "A4").
std::optional<std::string_view> after_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  double number = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc()) return std::nullopt;
  return text.substr(static_cast<std::size_t>(end - text.data()));
}

// The units the range's edges are written in, each also without a leading k: a range written
// "1.0 kHz to 16.0 kHz" reads a number typed alone in Hz.
std::vector<std::string> units_of(const NumericRange& range) {
  std::vector<std::string> units;
  for (const std::string* edge : {&range.min_text, &range.max_text}) {
    const std::optional<std::string_view> unit = after_number(*edge);
    if (!unit || unit->empty()) continue;
    units.emplace_back(*unit);
    const std::size_t letter = unit->find_first_not_of(' ');
    if (letter != std::string_view::npos && (*unit)[letter] == 'k' && letter + 1 < unit->size()) {
      units.push_back(std::string(unit->substr(0, letter)) + std::string(unit->substr(letter + 1)));
    }
  }
  return units;
}

// The user's text as a message shows it: a number typed alone gets the unit its parameter reads
// it in, the first of the range's units under which it names the same value ("19" beside "20 Hz
// to 20.0 kHz" is "19 Hz", not "19 kHz"); a text with a unit or a note name stays as typed.
std::string shown_text(const plugkit::ParamRef& param, const NumericRange& range,
                       std::string_view text) {
  const std::string typed(plugkit::trim(text));
  const std::optional<std::string_view> typed_unit = after_number(typed);
  if (!typed_unit || !typed_unit->empty()) return typed;
  const std::optional<float> value = plain_value(param, typed);
  for (const std::string& unit : units_of(range)) {
    if (plain_value(param, typed + unit) == value) return typed + unit;
  }
  return typed;
}

}  // namespace

double host_value(const plugkit::Param& param, double normalized) {
  const int steps = param.step_count();
  return steps > 0 ? std::round(normalized * steps) : normalized;
}

std::variant<double, std::string> read_param_text(std::string_view id,
                                                  const plugkit::ParamRef& param,
                                                  std::string_view text) {
  const std::string prefix = std::string(id) + ": ";
  const std::optional<double> normalized = param->string_to_normalized_value(text);
  if (!normalized) {
    const std::string unreadable = prefix + "cannot read " + quoted_value(text) + "; ";
    if (range_of(param)) return unreadable + "give a value such as " + example_text(*param.get());
    return unreadable + "choose one of " + accepted_texts(param);
  }
  if (const std::optional<NumericRange> range = range_of(param)) {
    // The range's own edge texts read back within float rounding of the edges.
    const float slack = 1e-5f * (range->max - range->min);
    const std::optional<float> plain = plain_value(param, text);
    if (plain && (*plain < range->min - slack || *plain > range->max + slack)) {
      return prefix + shown_name(shown_text(param, *range, text)) + " is outside " + range->text;
    }
  }
  return host_value(*param.get(), *normalized);
}

std::string accepted_texts(const plugkit::ParamRef& param) {
  if (const std::optional<NumericRange> range = range_of(param)) return range->text;
  std::string choices;
  const int steps = param->step_count();
  for (int step = 0; step <= steps; ++step) {
    if (step > 0) choices += ", ";
    const double normalized = steps > 0 ? static_cast<double>(step) / steps : 0.0;
    choices += param->normalized_value_to_string(normalized, false);
  }
  return choices;
}

std::string example_text(const plugkit::Param& param) {
  return param.normalized_value_to_string(param.default_normalized_value(), true);
}

}  // namespace render
