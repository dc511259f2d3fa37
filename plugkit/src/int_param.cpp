/*
 * Keeps an integer value in an atomic and derives its normalised form from range_ on demand.
 * Modulation is held apart as a normalised offset, so it does not alter the stored value. Setters
 * and text input bring numbers into the range, while non-finite normalised values and offsets are
 * refused. The with_ methods are meant for building the parameter, as they change plain members
 * without synchronisation.
 */
#include "plugkit/int_param.hpp"

#include "plugkit/formatters.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plugkit {

IntParam::IntParam(std::string name, int default_value, IntRange range)
    : Param(std::move(name)), range_(range), default_value_(range.clamp(default_value)) {
  // Goes through the ordinary setter, so the value starts at the clamped default.
  set_value(default_value_);
}

// Atomics cannot be moved, so their values are loaded and stored afresh. Other threads must not be
// using the source yet.
IntParam::IntParam(IntParam&& other) noexcept
    : Param(std::move(other)),
      range_(other.range_),
      default_value_(other.default_value_),
      value_to_string_(std::move(other.value_to_string_)),
      string_to_value_(std::move(other.string_to_value_)),
      value_(other.value_.load(std::memory_order_relaxed)),
      modulation_(other.modulation_.load(std::memory_order_relaxed)) {}

IntParam&& IntParam::with_unit(std::string unit) && {
  unit_ = std::move(unit);
  return std::move(*this);
}

IntParam&& IntParam::with_value_to_string(ValueToString fn) && {
  value_to_string_ = std::move(fn);
  return std::move(*this);
}

IntParam&& IntParam::with_string_to_value(StringToValue fn) && {
  string_to_value_ = std::move(fn);
  return std::move(*this);
}

IntParam&& IntParam::with_flags(ParamFlags flags) && {
  flags_ = flags_ | flags;
  return std::move(*this);
}

IntParam&& IntParam::non_automatable() && {
  return std::move(*this).with_flags(ParamFlags::non_automatable);
}

IntParam&& IntParam::hidden() && {
  return std::move(*this).with_flags(ParamFlags::hidden);
}

double IntParam::normalized_value() const noexcept {
  return range_.normalize(unmodulated_value());
}

// Adds the offset in normalised space; unnormalize() then clamps and rounds. In 0 to 10, the value
// 4 with an offset of 0.2 becomes 0.6 and so 6. In a reversed range a positive offset lowers the
// value.
int IntParam::modulated(int value, float offset) const noexcept {
  return range_.unnormalize(range_.normalize(value) + offset);
}

double IntParam::modulated_normalized_value() const noexcept {
  return range_.normalize(value());
}

double IntParam::default_normalized_value() const noexcept {
  return range_.normalize(default_value_);
}

// Returns false and keeps the old value for NaN and infinity; finite input outside 0 to 1 is
// clamped by the range.
bool IntParam::set_normalized_value(double normalized) noexcept {
  if (!std::isfinite(normalized)) return false;
  set_value(range_.unnormalize(normalized));
  return true;
}

void IntParam::set_value(int value) noexcept {
  value_.store(range_.clamp(value), std::memory_order_relaxed);
  count_change();
}

void IntParam::set_modulation_offset(float normalized_offset) noexcept {
  if (!std::isfinite(normalized_offset)) return;
  modulation_.store(normalized_offset, std::memory_order_relaxed);
  count_change();
}

float IntParam::modulation_offset() const noexcept {
  return modulation_.load(std::memory_order_relaxed);
}

std::string IntParam::normalized_value_to_string(double normalized, bool include_unit) const {
  // Rounds to a whole value first, so the text shows the integer that setting this normalised
  // value would store.
  const int value = range_.unnormalize(normalized);
  std::string text = value_to_string_ ? value_to_string_(value) : std::to_string(value);
  return include_unit ? append_unit(std::move(text)) : text;
}

std::optional<double> IntParam::string_to_normalized_value(std::string_view text) const {
  const std::optional<float> value = string_to_plain(text);
  if (!value) return std::nullopt;
  // Clamps while still in float, because a typed number such as 1e30 is far too large to convert
  // to an integer. Fractions then round to the nearest value, so "2.6" becomes 3.
  const float clamped =
      std::clamp(*value, static_cast<float>(range_.min()), static_cast<float>(range_.max()));
  return range_.normalize(static_cast<int>(std::lround(clamped)));
}

// Uses the custom parser when there is one, without falling back to parse_number() if it fails.
// The result may be fractional or out of range, which string_to_normalized_value() settles.
std::optional<float> IntParam::string_to_plain(std::string_view text) const {
  const std::string_view number = strip_unit(text);
  if (string_to_value_) {
    const std::optional<int> value = string_to_value_(number);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
  }
  return parse_number(number);
}

}  // namespace plugkit
