/*
 * Keeps an on/off parameter as an atomic bool beside an atomic modulation offset and maps both to
 * the host's 0..1 scale, where 0.5 and above means on. Both setters store the value first and then
 * count the change, so readers watching the counter can refresh what they built. Text conversion
 * prefers the functions given through the builder calls and otherwise uses On/Off and a few common
 * words.
 */
#include "plugkit/bool_param.hpp"

#include "plugkit/formatters.hpp"

#include <cmath>
#include <utility>

namespace plugkit {

BoolParam::BoolParam(std::string name, bool default_value)
    : Param(std::move(name)), default_value_(default_value) {
  set_value(default_value);
}

// Atomics cannot be moved, so their contents are loaded and stored anew. The copy is not atomic as
// a whole, so no other thread may be writing to the source.
BoolParam::BoolParam(BoolParam&& other) noexcept
    : Param(std::move(other)),
      default_value_(other.default_value_),
      value_to_string_(std::move(other.value_to_string_)),
      string_to_value_(std::move(other.string_to_value_)),
      value_(other.value_.load(std::memory_order_relaxed)),
      modulation_(other.modulation_.load(std::memory_order_relaxed)) {}

BoolParam&& BoolParam::with_value_to_string(ValueToString fn) && {
  value_to_string_ = std::move(fn);
  return std::move(*this);
}

BoolParam&& BoolParam::with_string_to_value(StringToValue fn) && {
  string_to_value_ = std::move(fn);
  return std::move(*this);
}

BoolParam&& BoolParam::with_flags(ParamFlags flags) && {
  // Adds to the flags already set, so chained calls accumulate and none clears an earlier one.
  flags_ = flags_ | flags;
  return std::move(*this);
}

BoolParam&& BoolParam::non_automatable() && {
  return std::move(*this).with_flags(ParamFlags::non_automatable);
}

BoolParam&& BoolParam::hidden() && {
  return std::move(*this).with_flags(ParamFlags::hidden);
}

double BoolParam::normalized_value() const noexcept {
  return to_normalized(unmodulated_value());
}

double BoolParam::modulated_normalized_value() const noexcept {
  return to_normalized(value());
}

double BoolParam::default_normalized_value() const noexcept {
  return to_normalized(default_value_);
}

bool BoolParam::set_normalized_value(double normalized) noexcept {
  // NaN would compare false below and silently switch the parameter off.
  if (!std::isfinite(normalized)) return false;
  set_value(normalized >= 0.5);
  return true;
}

void BoolParam::set_value(bool value) noexcept {
  value_.store(value, std::memory_order_relaxed);
  // Must follow the store: counted earlier, a reader could note the new count yet keep the old
  // value.
  count_change();
}

void BoolParam::set_modulation_offset(float normalized_offset) noexcept {
  if (!std::isfinite(normalized_offset)) return;
  modulation_.store(normalized_offset, std::memory_order_relaxed);
  count_change();
}

float BoolParam::modulation_offset() const noexcept {
  return modulation_.load(std::memory_order_relaxed);
}

std::string BoolParam::normalized_value_to_string(double normalized, bool include_unit) const {
  static_cast<void>(include_unit);
  const bool value = normalized >= 0.5;
  if (value_to_string_) return value_to_string_(value);
  return value ? "On" : "Off";
}

std::optional<double> BoolParam::string_to_normalized_value(std::string_view text) const {
  const std::string_view word = trim(text);
  if (string_to_value_) {
    // A custom parser has the final say; when it finds no value, the built-in words are not tried.
    const std::optional<bool> value = string_to_value_(word);
    if (!value) return std::nullopt;
    return to_normalized(*value);
  }
  // Trying the parameter's own texts first lets custom wording read back; if both states share one
  // text, false wins.
  for (const bool value : {false, true}) {
    if (equals_ignore_case(word, normalized_value_to_string(to_normalized(value), false))) {
      return to_normalized(value);
    }
  }
  constexpr std::string_view on_words[] = {"on", "true", "yes", "1"};
  constexpr std::string_view off_words[] = {"off", "false", "no", "0"};
  for (const std::string_view on : on_words) {
    if (equals_ignore_case(word, on)) return 1.0f;
  }
  for (const std::string_view off : off_words) {
    if (equals_ignore_case(word, off)) return 0.0f;
  }
  return std::nullopt;
}

}  // namespace plugkit
