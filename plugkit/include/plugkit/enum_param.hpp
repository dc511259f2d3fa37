// An enumerated parameter: an index 0..n-1 with a display name (what hosts show) and an id
// (what saved state stores) per variant. Values are relaxed atomics read on any thread.
#pragma once

#include "plugkit/int_param.hpp"
#include "plugkit/param.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plugkit {

struct EnumVariant {
  std::string name;
  std::string id;
};

class EnumParam final : public Param {
 public:
  // `variants` must not be empty; `default_index` is clamped to it.
  EnumParam(std::string name, int default_index, std::vector<EnumVariant> variants);
  EnumParam(EnumParam&& other) noexcept;

  EnumParam&& with_flags(ParamFlags flags) &&;
  EnumParam&& non_automatable() &&;
  EnumParam&& hidden() &&;

  ParamKind kind() const noexcept override { return ParamKind::enum_param; }

  // Index with host modulation. Any thread.
  int index() const noexcept { return inner_.value(); }
  template <typename E>
  E value() const noexcept {
    return static_cast<E>(index());
  }
  int unmodulated_index() const noexcept { return inner_.unmodulated_value(); }
  int default_index() const noexcept { return inner_.default_value(); }
  int variant_count() const noexcept { return static_cast<int>(variants_.size()); }
  const std::vector<EnumVariant>& variants() const noexcept { return variants_; }
  const std::string& variant_name(int index) const noexcept;
  const std::string& variant_id(int index) const noexcept;
  // Index of the variant with this id; nullopt when none has it.
  std::optional<int> index_of_id(std::string_view id) const noexcept;
  const IntRange& range() const noexcept { return inner_.range(); }

  double normalized_value() const noexcept override { return inner_.normalized_value(); }
  double modulated_normalized_value() const noexcept override;
  double default_normalized_value() const noexcept override;
  int step_count() const noexcept override { return inner_.step_count(); }

  bool set_normalized_value(double normalized) noexcept override;
  void set_index(int index) noexcept { inner_.set_value(index); }
  void set_modulation_offset(float normalized_offset) noexcept override;
  float modulation_offset() const noexcept override { return inner_.modulation_offset(); }
  // The index lives in the inner integer parameter, which counts its changes.
  void count_changes_in(std::atomic<std::uint32_t>& counter) noexcept override {
    inner_.count_changes_in(counter);
  }
  bool counts_changes() const noexcept override { return inner_.counts_changes(); }

  double preview_normalized(int index) const noexcept { return inner_.preview_normalized(index); }
  int preview_plain(double normalized) const noexcept { return inner_.preview_plain(normalized); }

  // The variant's display name; enums have no unit.
  std::string normalized_value_to_string(double normalized, bool include_unit) const override;
  // A display name or an id (any letter case), or the index as a number.
  std::optional<double> string_to_normalized_value(std::string_view text) const override;

 private:
  std::vector<EnumVariant> variants_;
  IntParam inner_;
};

}  // namespace plugkit
