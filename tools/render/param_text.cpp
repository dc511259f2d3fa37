#include "param_text.hpp"

#include <plugkit/formatters.hpp>

#include <cmath>
#include <optional>

namespace render {
namespace {

// The edges of a numeric parameter's range, in its plain units, with their texts.
struct NumericRange {
  float min = 0.0f;
  float max = 0.0f;
  std::string text;  // "415 to 466 Hz"
};

template <typename NumericParam>
NumericRange numeric_range(const NumericParam& param) {
  const auto min = param.range().min();
  const auto max = param.range().max();
  return {static_cast<float>(min), static_cast<float>(max),
          param.normalized_value_to_string(param.preview_normalized(min), false) + " to " +
              param.normalized_value_to_string(param.preview_normalized(max), true)};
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

// The user's text as a message shows it: a bare number gets the parameter's unit.
std::string shown_text(const plugkit::Param& param, std::string_view text) {
  std::string shown(plugkit::trim(text));
  if (plugkit::parse_number(shown)) shown += param.unit();
  return shown;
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
    const std::string unreadable = prefix + "cannot read '" + std::string(text) + "'; ";
    if (range_of(param)) return unreadable + "give a value such as " + example_text(*param.get());
    return unreadable + "choose one of " + accepted_texts(param);
  }
  if (const std::optional<NumericRange> range = range_of(param)) {
    // The range's own edge texts read back within float rounding of the edges.
    const float slack = 1e-5f * (range->max - range->min);
    const std::optional<float> plain = plain_value(param, text);
    if (plain && (*plain < range->min - slack || *plain > range->max + slack)) {
      return prefix + shown_text(*param.get(), text) + " is outside " + range->text;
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
