// An integer parameter over an inclusive IntRange, with optional unit and text conversions.
// Values are relaxed atomics read on any thread.
#pragma once

#include "plugkit/int_range.hpp"
#include "plugkit/param.hpp"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plugkit {

class IntParam final : public Param {
 public:
  using ValueToString = std::function<std::string(int value)>;
  using StringToValue = std::function<std::optional<int>(std::string_view text)>;

  IntParam(std::string name, int default_value, IntRange range);
  IntParam(IntParam&& other) noexcept;

  IntParam&& with_unit(std::string unit) &&;
  IntParam&& with_value_to_string(ValueToString fn) &&;
  // Receives the text with the unit suffix already removed.
  IntParam&& with_string_to_value(StringToValue fn) &&;
  IntParam&& with_flags(ParamFlags flags) &&;
  IntParam&& non_automatable() &&;
  IntParam&& hidden() &&;

  ParamKind kind() const noexcept override { return ParamKind::int_param; }

  // Value with host modulation. Any thread.
  int value() const noexcept {
    const int value = value_.load(std::memory_order_relaxed);
    const float offset = modulation_.load(std::memory_order_relaxed);
    return offset == 0.0f ? value : modulated(value, offset);
  }
  int unmodulated_value() const noexcept { return value_.load(std::memory_order_relaxed); }
  int default_value() const noexcept { return default_value_; }
  const IntRange& range() const noexcept { return range_; }

  double normalized_value() const noexcept override;
  double modulated_normalized_value() const noexcept override;
  double default_normalized_value() const noexcept override;
  int step_count() const noexcept override { return range_.step_count(); }

  bool set_normalized_value(double normalized) noexcept override;
  // Sets the unmodulated value, clamped to the range.
  void set_value(int value) noexcept;
  void set_modulation_offset(float normalized_offset) noexcept override;
  float modulation_offset() const noexcept override;

  double preview_normalized(int value) const noexcept { return range_.normalize(value); }
  int preview_plain(double normalized) const noexcept { return range_.unnormalize(normalized); }

  std::string normalized_value_to_string(double normalized, bool include_unit) const override;
  std::optional<double> string_to_normalized_value(std::string_view text) const override;
  // The number a text names (with or without the unit suffix) before it is rounded and clamped
  // to the range; nullopt when the text names no value. Main thread.
  std::optional<float> string_to_plain(std::string_view text) const;

 private:
  // The value moved by a non-zero normalised offset, within the range.
  int modulated(int value, float offset) const noexcept;

  IntRange range_;
  int default_value_ = 0;
  ValueToString value_to_string_;
  StringToValue string_to_value_;

  std::atomic<int> value_{0};
  std::atomic<float> modulation_{0.0f};
};

}  // namespace plugkit
