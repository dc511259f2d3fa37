// An on/off parameter: normalised 1 for true, 0 for false (values from 0.5 up count as true).
// Values are relaxed atomics read on any thread.
#pragma once

#include "plugkit/param.hpp"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plugkit {

class BoolParam final : public Param {
 public:
  using ValueToString = std::function<std::string(bool value)>;
  using StringToValue = std::function<std::optional<bool>(std::string_view text)>;

  BoolParam(std::string name, bool default_value);
  BoolParam(BoolParam&& other) noexcept;

  // Default texts are "On" and "Off".
  BoolParam&& with_value_to_string(ValueToString fn) &&;
  BoolParam&& with_string_to_value(StringToValue fn) &&;
  BoolParam&& with_flags(ParamFlags flags) &&;
  BoolParam&& non_automatable() &&;
  BoolParam&& hidden() &&;

  ParamKind kind() const noexcept override { return ParamKind::bool_param; }

  // Value with host modulation. Any thread.
  bool value() const noexcept {
    const bool value = value_.load(std::memory_order_relaxed);
    const float offset = modulation_.load(std::memory_order_relaxed);
    return offset == 0.0f ? value : to_normalized(value) + offset >= 0.5;
  }
  bool unmodulated_value() const noexcept { return value_.load(std::memory_order_relaxed); }
  bool default_value() const noexcept { return default_value_; }

  double normalized_value() const noexcept override;
  double modulated_normalized_value() const noexcept override;
  double default_normalized_value() const noexcept override;
  int step_count() const noexcept override { return 1; }

  bool set_normalized_value(double normalized) noexcept override;
  void set_value(bool value) noexcept;
  void set_modulation_offset(float normalized_offset) noexcept override;
  float modulation_offset() const noexcept override;

  std::string normalized_value_to_string(double normalized, bool include_unit) const override;
  // Accepts the texts of both values and "on"/"off", "true"/"false", "yes"/"no", "1"/"0" in any
  // letter case.
  std::optional<double> string_to_normalized_value(std::string_view text) const override;

 private:
  static constexpr double to_normalized(bool value) noexcept { return value ? 1.0 : 0.0; }

  bool default_value_ = false;
  ValueToString value_to_string_;
  StringToValue string_to_value_;

  std::atomic<bool> value_{false};
  std::atomic<float> modulation_{0.0f};
};

}  // namespace plugkit
