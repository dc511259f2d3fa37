/*
 * Holds the behaviour parameters share whatever their value type: flags, reset, and adding or
 * removing the unit in displayed text. Preparing and smoother snapping do nothing here.
 */
#include "plugkit/param.hpp"

#include "plugkit/formatters.hpp"

#include <algorithm>
#include <utility>

namespace plugkit {

Param::Param(std::string name, std::string unit, ParamFlags flags)
    : name_(std::move(name)), unit_(std::move(unit)), flags_(flags) {}

Param::Param(Param&& other) noexcept
    : name_(std::move(other.name_)),
      unit_(std::move(other.unit_)),
      flags_(other.flags_),
      changes_(other.changes_) {}

bool Param::is_automatable() const noexcept {
  return !has_flag(flags_, ParamFlags::non_automatable) && !has_flag(flags_, ParamFlags::hidden);
}

void Param::reset_to_default() noexcept {
  set_modulation_offset(0.0f);
  set_normalized_value(default_normalized_value());
}

void Param::prepare(float sample_rate) noexcept {
  static_cast<void>(sample_rate);
}

void Param::request_smoother_snap() noexcept {}

// The unit is compared trimmed and in any case: with unit " dB", "3.5 DB" gives "3.5". Text
// without the unit comes back merely trimmed.
std::string_view Param::strip_unit(std::string_view text) const noexcept {
  const std::string_view trimmed = trim(text);
  const std::string_view unit = trim(unit_);
  if (unit.empty() || trimmed.size() < unit.size()) return trimmed;
  const std::string_view tail = trimmed.substr(trimmed.size() - unit.size());
  if (!equals_ignore_case(tail, unit)) return trimmed;
  return trim(trimmed.substr(0, trimmed.size() - unit.size()));
}

// Text made only of ASCII letters, such as "Off", gets no unit. With unit " Hz", "440" becomes
// "440 Hz".
std::string Param::append_unit(std::string text) const {
  const bool is_word = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  if (!is_word) text += unit_;
  return text;
}

}  // namespace plugkit
