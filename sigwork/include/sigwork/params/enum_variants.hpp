#pragma once
// Builds the framework's enumeration parameters from the enumeration texts:
// one variant per member, its name for the host and its id for saved state.
// Main thread (allocates), while a parameter set is constructed.

#include <plugkit/enum_param.hpp>

#include <string>
#include <vector>

#include "sigwork/params/enum_texts.hpp"

namespace sigwork {

template <TextEnum E>
std::vector<plugkit::EnumVariant> enum_variants() {
  std::vector<plugkit::EnumVariant> variants;
  variants.reserve(enum_count<E>());
  for (std::size_t i = 0; i < enum_count<E>(); ++i) {
    variants.push_back({std::string(EnumTexts<E>::names[i]), std::string(EnumTexts<E>::ids[i])});
  }
  return variants;
}

// An enumeration parameter over E whose default is the member with this index
// (clamped into the type).
template <TextEnum E>
plugkit::EnumParam make_enum_param(std::string name, int default_index) {
  return plugkit::EnumParam(std::move(name), default_index, enum_variants<E>());
}

}  // namespace sigwork
