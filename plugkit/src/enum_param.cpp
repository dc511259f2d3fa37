/*
 * Lets a host pick one entry from a list of named variants through the usual 0 to 1 parameter
 * interface. The value itself lives in inner_, an integer parameter over the variant indices, and
 * normalised reads, writes and modulation are forwarded to it. This code adds the two-way step
 * between an index and its text, so variants_ and the range of inner_ must agree in length.
 */
#include "plugkit/enum_param.hpp"

#include "plugkit/formatters.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plugkit {

namespace {

int last_index(const std::vector<EnumVariant>& variants) noexcept {
  return std::max(0, static_cast<int>(variants.size()) - 1);
}

}  // namespace

// variants_ has to be initialised before inner_, whose range is computed from it. An empty list
// gives the range 0 to 0.
EnumParam::EnumParam(std::string name, int default_index, std::vector<EnumVariant> variants)
    : Param(name),
      variants_(std::move(variants)),
      inner_(std::move(name), default_index, IntRange::linear(0, last_index(variants_))) {
  // Index 0 is valid even for an empty list, so one blank variant is added to keep the lookups in
  // bounds.
  if (variants_.empty()) variants_.push_back({});
}

EnumParam::EnumParam(EnumParam&& other) noexcept
    : Param(std::move(other)),
      variants_(std::move(other.variants_)),
      inner_(std::move(other.inner_)) {}

EnumParam&& EnumParam::with_flags(ParamFlags flags) && {
  flags_ = flags_ | flags;
  return std::move(*this);
}

EnumParam&& EnumParam::non_automatable() && {
  return std::move(*this).with_flags(ParamFlags::non_automatable);
}

EnumParam&& EnumParam::hidden() && {
  return std::move(*this).with_flags(ParamFlags::hidden);
}

// Clamping keeps the lookup inside the vector: with three variants, index 7 returns the last name
// and -1 the first.
const std::string& EnumParam::variant_name(int index) const noexcept {
  return variants_[static_cast<std::size_t>(inner_.range().clamp(index))].name;
}

const std::string& EnumParam::variant_id(int index) const noexcept {
  return variants_[static_cast<std::size_t>(inner_.range().clamp(index))].id;
}

std::optional<int> EnumParam::index_of_id(std::string_view id) const noexcept {
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    if (variants_[i].id == id) return static_cast<int>(i);
  }
  return std::nullopt;
}

double EnumParam::modulated_normalized_value() const noexcept {
  return inner_.modulated_normalized_value();
}

double EnumParam::default_normalized_value() const noexcept {
  return inner_.default_normalized_value();
}

bool EnumParam::set_normalized_value(double normalized) noexcept {
  return inner_.set_normalized_value(normalized);
}

void EnumParam::set_modulation_offset(float normalized_offset) noexcept {
  inner_.set_modulation_offset(normalized_offset);
}

std::string EnumParam::normalized_value_to_string(double normalized, bool include_unit) const {
  static_cast<void>(include_unit);
  return variant_name(inner_.preview_plain(normalized));
}

// Tries names first, then ids, then a plain index, so a variant whose name is a number wins over
// the index of that number.
std::optional<double> EnumParam::string_to_normalized_value(std::string_view text) const {
  const std::string_view word = trim(text);
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    if (equals_ignore_case(word, variants_[i].name)) {
      return inner_.preview_normalized(static_cast<int>(i));
    }
  }
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    if (equals_ignore_case(word, variants_[i].id)) {
      return inner_.preview_normalized(static_cast<int>(i));
    }
  }
  const std::optional<float> number = parse_number(word);
  // Accepts whole numbers within the list only: with three variants "2" picks the last one, while
  // "1.5", "-1" and "3" are refused. Testing before the cast keeps it within int.
  if (!number || *number != std::round(*number) || *number < 0.0f ||
      *number > static_cast<float>(last_index(variants_))) {
    return std::nullopt;
  }
  return inner_.preview_normalized(static_cast<int>(*number));
}

}  // namespace plugkit
